/*
 * fadeBrindelux 2.0 - a small fading slide show for the web gallery.
 *
 * Usage:
 *   var show = new fadeBrindelux({
 *     wrapperid: "fadeshow1",          // id of an empty DIV that receives the show
 *     dimensions: [width, height],     // size of the show in pixels
 *     imagearray: [[src, link, target, description], ...],
 *     displaymode: {type: 'auto', pause: 3000, cycles: 0, wraparound: false},
 *     persist: false,                  // resume at the last slide within the session
 *     fadeduration: 500,               // fade time in milliseconds
 *     descreveal: "always",            // or "ondemand": description on mouse over
 *     togglerid: ""                    // id of an element holding .prev/.next controls
 *   });
 *
 * displaymode.type 'auto' advances every pause milliseconds; cycles > 0 stops
 * after that many rounds (0 runs for ever). 'manual' only moves on through the
 * toggler's controls; wraparound decides whether they wrap at the ends.
 * The page background colour is filled in when the gallery is made.
 */
(function (global) {
    "use strict";

    var BACKGROUND = "$BKGCOLOR$";

    function onReady(callback) {
        if (document.readyState === "loading") {
            document.addEventListener("DOMContentLoaded", callback);
        } else {
            callback();
        }
    }

    function setOpacity(element, value) {
        element.style.opacity = String(value);
    }

    function fadeBrindelux(setting) {
        if (!(this instanceof fadeBrindelux)) {
            return new fadeBrindelux(setting);
        }
        var mode = setting.displaymode || {};
        this.setting = setting;
        this.images = setting.imagearray || [];
        this.width = (setting.dimensions && setting.dimensions[0]) || 0;
        this.height = (setting.dimensions && setting.dimensions[1]) || 0;
        this.auto = (mode.type || "auto") === "auto";
        this.pause = mode.pause > 0 ? mode.pause : 3000;
        this.cycles = mode.cycles > 0 ? mode.cycles : 0;
        this.wraparound = !!mode.wraparound;
        this.fadeduration = setting.fadeduration >= 0 ? setting.fadeduration : 500;
        this.ondemand = setting.descreveal === "ondemand";
        this.current = 0;
        this.steps = 0;
        this.timer = null;
        this.storageKey = "fadeBrindelux:" + setting.wrapperid;
        if (setting.persist) {
            try {
                var saved = parseInt(global.sessionStorage.getItem(this.storageKey), 10);
                if (saved >= 0 && saved < this.images.length) {
                    this.current = saved;
                }
            } catch (e) {
                // No session storage: start at the first slide.
            }
        }
        var show = this;
        onReady(function () {
            show.build();
        });
    }

    fadeBrindelux.prototype.build = function () {
        var wrapper = document.getElementById(this.setting.wrapperid);
        if (!wrapper || this.images.length === 0) {
            return;
        }
        this.wrapper = wrapper;
        wrapper.style.position = "relative";
        wrapper.style.overflow = "hidden";
        wrapper.style.width = this.width + "px";
        wrapper.style.height = this.height + "px";
        wrapper.style.backgroundColor = BACKGROUND;

        // Two layers take turns: the new slide fades in above the old one.
        this.layers = [this.makeLayer(), this.makeLayer()];
        this.front = 0;

        this.desc = document.createElement("div");
        var d = this.desc.style;
        d.position = "absolute";
        d.left = "0";
        d.bottom = "0";
        d.width = "100%";
        d.boxSizing = "border-box";
        d.padding = "4px 24px 4px 6px";
        d.background = "rgba(0, 0, 0, 0.55)";
        d.color = "#ffffff";
        d.zIndex = "3";
        this.descText = document.createElement("div");
        this.desc.appendChild(this.descText);
        wrapper.appendChild(this.desc);

        var show = this;
        if (this.ondemand) {
            this.desc.style.visibility = "hidden";
            wrapper.addEventListener("mouseenter", function () {
                show.descHidden = false;
                show.updateDescription();
            });
            wrapper.addEventListener("mouseleave", function () {
                show.descHidden = true;
                show.updateDescription();
            });
            this.descHidden = true;
        } else {
            // The description can be closed and brought back.
            this.closer = this.makeIcon("x.png", "Close", function () {
                show.descHidden = true;
                show.updateDescription();
            });
            this.closer.style.right = "4px";
            this.closer.style.bottom = "4px";
            this.desc.appendChild(this.closer);
            this.restorer = this.makeIcon("restore.png", "Restore", function () {
                show.descHidden = false;
                show.updateDescription();
            });
            this.restorer.style.right = "4px";
            this.restorer.style.bottom = "4px";
            this.restorer.style.zIndex = "4";
            wrapper.appendChild(this.restorer);
            this.descHidden = false;
        }

        this.bindToggler();
        for (var i = 0; i < this.images.length; i++) {
            new Image().src = this.images[i][0]; // preload
        }
        this.showSlide(this.current, true);
        this.schedule();
    };

    fadeBrindelux.prototype.makeLayer = function () {
        var layer = document.createElement("div");
        var s = layer.style;
        s.position = "absolute";
        s.left = "0";
        s.top = "0";
        s.width = "100%";
        s.height = "100%";
        s.textAlign = "center";
        s.backgroundColor = BACKGROUND;
        setOpacity(layer, 0);
        this.wrapper.appendChild(layer);
        return layer;
    };

    fadeBrindelux.prototype.makeIcon = function (src, title, action) {
        var icon = document.createElement("img");
        icon.src = src;
        icon.alt = title;
        icon.title = title;
        icon.style.position = "absolute";
        icon.style.cursor = "pointer";
        icon.addEventListener("click", function (event) {
            event.preventDefault();
            action();
        });
        return icon;
    };

    fadeBrindelux.prototype.fillLayer = function (layer, entry) {
        while (layer.firstChild) {
            layer.removeChild(layer.firstChild);
        }
        var picture = document.createElement("img");
        picture.src = entry[0];
        picture.alt = "";
        picture.style.border = "0";
        picture.style.maxWidth = "100%";
        picture.style.maxHeight = "100%";
        var link = entry[1];
        if (link) {
            var anchor = document.createElement("a");
            anchor.href = link;
            if (entry[2]) {
                anchor.target = entry[2];
            }
            anchor.appendChild(picture);
            layer.appendChild(anchor);
        } else {
            layer.appendChild(picture);
        }
    };

    fadeBrindelux.prototype.updateDescription = function () {
        var entry = this.images[this.current];
        var text = (entry && entry[3]) || "";
        // The gallery writes the descriptions as HTML (entities, line breaks).
        this.descText.innerHTML = text;
        var visible = text !== "" && !this.descHidden;
        this.desc.style.visibility = visible ? "visible" : "hidden";
        if (this.restorer) {
            this.restorer.style.visibility = text !== "" && this.descHidden ? "visible" : "hidden";
        }
    };

    fadeBrindelux.prototype.showSlide = function (index, immediately) {
        var count = this.images.length;
        if (index < 0 || index >= count) {
            return;
        }
        this.current = index;
        var incoming = this.layers[1 - this.front];
        var outgoing = this.layers[this.front];
        this.front = 1 - this.front;
        this.fillLayer(incoming, this.images[index]);
        incoming.style.zIndex = "2";
        outgoing.style.zIndex = "1";
        this.updateDescription();
        if (this.setting.persist) {
            try {
                global.sessionStorage.setItem(this.storageKey, String(index));
            } catch (e) {
                // Nothing to remember it in.
            }
        }
        var duration = immediately ? 0 : this.fadeduration;
        if (this.animation) {
            global.cancelAnimationFrame(this.animation);
            this.animation = null;
        }
        if (duration <= 0) {
            setOpacity(incoming, 1);
            setOpacity(outgoing, 0);
            return;
        }
        var start = null;
        var show = this;
        setOpacity(incoming, 0);
        function step(time) {
            if (start === null) {
                start = time;
            }
            var t = Math.min(1, (time - start) / duration);
            setOpacity(incoming, t);
            if (t < 1) {
                show.animation = global.requestAnimationFrame(step);
            } else {
                setOpacity(outgoing, 0);
                show.animation = null;
            }
        }
        this.animation = global.requestAnimationFrame(step);
    };

    fadeBrindelux.prototype.schedule = function () {
        if (!this.auto || this.images.length < 2) {
            return;
        }
        var show = this;
        this.timer = global.setTimeout(function () {
            show.steps++;
            if (show.cycles > 0 && show.steps >= show.cycles * show.images.length) {
                // The last round ends on the first slide again.
                show.showSlide(0);
                return;
            }
            show.showSlide((show.current + 1) % show.images.length);
            show.schedule();
        }, this.pause + this.fadeduration);
    };

    fadeBrindelux.prototype.stop = function () {
        if (this.timer) {
            global.clearTimeout(this.timer);
            this.timer = null;
        }
    };

    fadeBrindelux.prototype.navigate = function (delta) {
        this.stop();
        var count = this.images.length;
        var target = this.current + delta;
        if (target < 0 || target >= count) {
            if (!this.wraparound) {
                return;
            }
            target = (target + count) % count;
        }
        this.showSlide(target);
    };

    fadeBrindelux.prototype.bindToggler = function () {
        var id = this.setting.togglerid;
        var toggler = id ? document.getElementById(id) : null;
        if (!toggler) {
            return;
        }
        var show = this;
        function bind(className, delta) {
            var controls = toggler.getElementsByClassName(className);
            for (var i = 0; i < controls.length; i++) {
                controls[i].addEventListener("click", function (event) {
                    event.preventDefault();
                    show.navigate(delta);
                });
            }
        }
        bind("prev", -1);
        bind("next", 1);
    };

    global.fadeBrindelux = fadeBrindelux;
})(window);
