#!/usr/bin/env python3
"""Writes the program's help pages into resources/help_XX/.

The program opens help.html (F1, the help menu and the help buttons) and
vcd.html (how to burn) in its help folder, fhelp.html (the image editor's
help) and roteaugen.html (red-eye removal). German pages live in help_GR,
English ones in help_EN; the Italian, Spanish and French pages sit beside
them in help_IT, help_ES and help_FR, reached by the language bar at the top
of every page. Run it after changing a text:  python3 scripts/make-help-pages.py
"""

import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")

LANGUAGES = [
    # folder, lang attribute, name in its own language
    ("help_GR", "de", "Deutsch"),
    ("help_EN", "en", "English"),
    ("help_IT", "it", "Italiano"),
    ("help_ES", "es", "Español"),
    ("help_FR", "fr", "Français"),
]

PAGES = ["help.html", "vcd.html", "fhelp.html", "roteaugen.html"]

STYLE = """body { font-family: "DejaVu Sans", Arial, Helvetica, sans-serif; font-size: 10.5pt;
  color: #1e2a38; background: #f7f9fc; margin: 0; padding: 0 1.5em 2em 1.5em; max-width: 52em; line-height: 1.45; }
nav { font-size: 9pt; padding: 0.5em 0; border-bottom: 1px solid #c9d6e6; }
nav a { color: #2b5c9e; text-decoration: none; margin-right: 0.9em; }
nav strong { margin-right: 0.9em; }
h1 { font-size: 16pt; color: #23497d; margin: 0.8em 0 0.3em 0; }
h2 { font-size: 12.5pt; color: #23497d; margin: 1.3em 0 0.3em 0; border-bottom: 1px solid #dbe4ef; }
h3 { font-size: 10.5pt; margin: 0.9em 0 0.2em 0; }
table { border-collapse: collapse; margin: 0.4em 0; }
td, th { border: 1px solid #c9d6e6; padding: 0.25em 0.6em; text-align: left; vertical-align: top; }
th { background: #e6edf6; }
kbd { border: 1px solid #9fb3cc; border-radius: 3px; padding: 0 0.3em; background: #fff; font-family: inherit; }
.note { background: #fff8e1; border-left: 4px solid #e0b84a; padding: 0.4em 0.8em; }"""

# Every text of every page, per language. The page texts are HTML fragments
# (well-formed: each page is also valid XML; no named entities besides &amp;).
TEXTS = {}

TEXTS["de"] = {
    "titles": {
        "help.html": "Hilfe",
        "vcd.html": "Anleitung zum Brennen",
        "fhelp.html": "Bildbearbeitung",
        "roteaugen.html": "Rote Augen entfernen",
    },
    "help.html": """
<p>Mit dem Programm stellen Sie aus Ihren Fotos in vier Schritten eine Vorführung zusammen: Bilder,
Musik, Einstellungen und Erstellen. Aus der Vorführung entstehen Videos, ein Ordner für den Player,
eine CD-ROM, ein Bildschirmschoner oder eine Web-Galerie.</p>
<p>Zu Beginn wählen Sie <b>Neue Vorführung</b>, <b>Vorführung öffnen</b> oder <b>Vorführungen löschen</b>.
Mit <kbd>F10</kbd> gehen Sie zum nächsten Schritt, mit <kbd>F9</kbd> zum vorherigen; <kbd>F1</kbd> öffnet diese Hilfe.
Ihre Änderungen werden gespeichert, wenn Sie eine andere Vorführung öffnen oder das Programm beenden.</p>

<h2>1. Bilder</h2>
<ul>
<li><b>Bilder öffnen</b>: wählen Sie einen Ordner. Seine Bilder erscheinen links unter <b>Bilder im Ordner</b>.</li>
<li>Ziehen Sie Bilder mit gedrückter Maustaste nach rechts in <b>Bilder der Vorführung</b> oder doppelklicken Sie sie.
Die Pfeil-Schaltflächen fügen die markierten oder alle Bilder hinzu und entfernen sie wieder.</li>
<li>Die Reihenfolge ändern Sie durch Ziehen in der Liste oder mit <b>Sortieren</b> (nach Datum, Dateiname, Text …).</li>
<li>In der Liste hat jedes Bild eine <b>Anzeigedauer</b>, einen <b>Übergang</b> und einen <b>Bildtext</b>.
Für viele Bilder zugleich dienen die Schaltflächen <b>Anzeigedauer</b>, <b>Übergänge</b> und <b>Bildtexte</b>.</li>
<li>Die Übergangsauswahl unter den Listen spielt sechs Übergänge vor. Ein Doppelklick auf einen Übergang gibt ihn
allen markierten Bildern; Sie können ihn auch auf ein Bild ziehen oder über <b>Anwenden</b> zuweisen.
<b>Wiederholen</b> spielt die Übergänge noch einmal.</li>
<li>Drehen, Spiegeln und die <b>Bildbearbeitung</b> (<kbd>F5</kbd>) verändern das gewählte Bild der Vorführung,
nicht Ihr Original.</li>
</ul>

<h2>2. Musik</h2>
<ul>
<li><b>Musikdateien hinzufügen</b> nimmt MP3-, WAV- und andere Musikdateien in die Vorführung auf;
<b>Musik von CD einlesen</b> holt Titel von einer Audio-CD.</li>
<li>Die Titel laufen in der Reihenfolge der Liste. Mit <b>Abspielen</b> hören Sie einen Titel probe.</li>
<li>Die Anzeige rechts vergleicht die Spielzeit der Musik mit der Dauer der Bilder.</li>
</ul>

<h2>3. Einstellungen</h2>
<ul>
<li><b>Titel der Vorführung</b>: ohne Titel geht es nicht weiter. Der Titel benennt auch Videos und Galerie.</li>
<li><b>Endlos wiederholen</b>, <b>Vollbild</b>, <b>Bilder mit den Pfeiltasten weiterschalten</b>,
<b>Bildtexte anzeigen</b> und <b>Dateinamen anzeigen</b> steuern die Wiedergabe.</li>
<li>Hintergrund- und Textfarbe, Schriftart, Schriftgröße und der Abstand des Bildtextes vom unteren Rand
(<b>TV-Einstellungen</b>) gelten für Player, Videos und Bildschirmschoner.</li>
<li><b>Brennmethode</b> und <b>Nach dem Erstellen</b> (Ruhezustand oder Ausschalten, wenn ein Video fertig ist)
betreffen das Erstellen von Videos.</li>
</ul>

<h2>4. Erstellen</h2>
<p>Wählen Sie, was entstehen soll:</p>
<table>
<tr><th>Auswahl</th><th>Ergebnis</th></tr>
<tr><td>Vorführung für diesen PC</td><td>Die Vorführung wird für den Player vorbereitet und gleich abgespielt.
Auf dem Desktop kann eine Verknüpfung zum Player angelegt werden.</td></tr>
<tr><td>Vorführung für eine CD-ROM</td><td>Ein Ordner mit Player und den gewählten Vorführungen, bereit zum Brennen als
Daten-CD; auf Wunsch wird sofort gebrannt.</td></tr>
<tr><td>Video für einen DVD-Player, ein tragbares Gerät oder ein Videoportal</td><td>Eine Videodatei; Gerät und Format
wählen Sie auf der nächsten Seite (siehe unten).</td></tr>
<tr><td>Web-Galerie</td><td>HTML-Seiten mit Vorschaubildern, einer Seite je Bild und einer überblendenden Vorführung.
Der Dialog zeigt eine Vorschau; die Seiten liegen im gewählten Ausgabeordner und können hochgeladen werden.</td></tr>
<tr><td>Bildschirmschoner</td><td>Die Vorführung als Bildschirmschoner für diesen Computer.</td></tr>
</table>

<h3>Welches Videoformat?</h3>
<table>
<tr><th>Abspielgerät</th><th>Format</th></tr>
<tr><td>DVD-Player</td><td>MPEG2 (DVD) für jede Video-DVD; VCD oder SVCD auf CD-Rohling; DivX, wenn der Player DivX kann</td></tr>
<tr><td>Computer</td><td>DivX, MP4 oder WMV</td></tr>
<tr><td>Internet</td><td>FLV oder SWF; MP4 für Videoportale</td></tr>
<tr><td>Tragbares Gerät</td><td>MP4, iPod, iPad, 3GP (Handys) oder PSP</td></tr>
</table>
<p>Die Schaltfläche <b>Experten Einstellungen</b> zeigt alle Formate, Auflösungen und Codecs sowie den benötigten
und freien Speicherplatz. Während das Video entsteht, zeigt ein Fenster den Fortschritt; danach öffnet
<b>Anleitung zum Brennen</b> die Seite <a href="vcd.html">Brennen</a>.</p>
""",
    "vcd.html": """
<p>Ein Video ist nach dem Erstellen eine Datei im Video-Ordner der Vorführungen. So kommt es auf eine Scheibe:</p>
<h2>VCD und SVCD</h2>
<ul>
<li>Ist auf der Formatseite <b>VCD/SVCD nach dem Erstellen brennen</b> angekreuzt, startet das Brennprogramm
von selbst, sobald das Video fertig ist. Legen Sie einen leeren CD-Rohling ein.</li>
<li>Die <b>Brennmethode</b> (Schritt 3) ist normalerweise <i>Disc at once</i>; nur wenn Ihr Brenner das nicht kann,
wählen Sie <i>Track at once</i>.</li>
<li>Mit einem eigenen Brennprogramm legen Sie ein Projekt „Video-CD“ (bzw. „Super Video CD“) an und fügen die
MPEG-Datei hinzu. Brennen Sie die Datei nicht als Daten-CD: dann spielt sie ein DVD-Player nicht ab.</li>
</ul>
<h2>DVD</h2>
<ul>
<li>Ein MPEG2-Video (Format DVD) wird mit einem Brennprogramm als <b>Video-DVD</b> gebrannt; das Programm legt dazu
den Ordner VIDEO_TS an.</li>
<li>DivX-Videos brennen Sie als Daten-CD oder Daten-DVD, wenn Ihr DVD-Player DivX abspielen kann.</li>
</ul>
<h2>CD-ROM mit Player</h2>
<p>Die Auswahl „Vorführung für eine CD-ROM“ stellt einen Ordner zusammen. Brennen Sie seinen gesamten Inhalt als
<b>Daten-CD</b>; auf der CD liegt der Player, der die Vorführungen am Computer abspielt.</p>
<p class="note">Tipp: Brennen Sie mit niedriger Geschwindigkeit; ältere DVD-Player lesen solche Scheiben zuverlässiger.</p>
""",
    "fhelp.html": """
<p>Die Bildbearbeitung verändert eine Arbeitskopie des Bildes. Erst beim Speichern oder mit
<b>Fertig - Zurück</b> wird das Ergebnis übernommen; <b>Bearbeitung rückgängig</b> nimmt Schritte zurück.</p>
<h2>Die wichtigsten Werkzeuge</h2>
<ul>
<li><b>Drehen und Spiegeln</b>: um 90° oder 180° drehen, waagerecht oder senkrecht spiegeln.</li>
<li><b>Ausschneiden</b>: ziehen Sie mit der Maus einen Rahmen auf und schneiden Sie das Bild zu.</li>
<li><b>Größe ändern</b>: Breite und Höhe in Pixel; „Seitenverhältnis beibehalten“ verhindert Verzerrungen.</li>
<li><b>Farbkorrektur RGB</b> und <b>Schärfer / Weichzeichner</b>: die Vorschau zeigt das Ergebnis vor dem Übernehmen.</li>
<li><b>Effekte</b>: fertige Bildeffekte wie Graustufen, Sepia oder Relief.</li>
<li><b>Text</b>: Schrift, Farbe und Schatten wählen und den Text im Bild platzieren.</li>
<li><b>Rote Augen entfernen</b>: siehe <a href="roteaugen.html">Rote Augen entfernen</a>.</li>
</ul>
<h2>Speichern</h2>
<p>Beim Speichern wählen Sie Dateiname, Format und Qualität. Das Original bleibt erhalten, wenn Sie einen neuen
Namen wählen.</p>
""",
    "roteaugen.html": """
<p>So entfernen Sie rote Augen aus einem Foto:</p>
<ol>
<li>Wählen Sie <b>Rote Augen entfernen</b>. Der Mauszeiger wird zum Kreuz.</li>
<li>Ziehen Sie mit der Maus eine Ellipse eng um ein Auge.</li>
<li>Wählen Sie die gewünschte Augenfarbe in der Farbtabelle (meist Schwarz).</li>
<li>Stellen Sie mit den Schiebereglern <b>Schwelle</b> (wie rot ein Punkt sein muss) und <b>Helligkeit</b> ein.</li>
<li>Klicken Sie auf <b>Rote Augen entfernen</b>. Wiederholen Sie die Schritte 2 bis 5 für das andere Auge.</li>
<li><b>Fertig - Zurück</b> übernimmt das Ergebnis; <b>Bearbeitung rückgängig</b> nimmt den letzten Schritt zurück.</li>
</ol>
<p class="note">Ohne markierten Bereich oder ohne gewählte Farbe erscheint ein Hinweis, und das Bild bleibt unverändert.
Eine kleine, eng anliegende Markierung schont Haut und Lippen.</p>
""",
}

TEXTS["en"] = {
    "titles": {
        "help.html": "Help",
        "vcd.html": "How to burn",
        "fhelp.html": "Image editor",
        "roteaugen.html": "Removing red eyes",
    },
    "help.html": """
<p>The program turns your photos into a show in four steps: pictures, music, settings and create.
From a show it makes videos, a folder for the show player, a CD-ROM, a screen saver or a web gallery.</p>
<p>To begin, choose <b>New show</b>, <b>Open show</b> or <b>Delete shows</b>. <kbd>F10</kbd> goes to the next step,
<kbd>F9</kbd> to the previous one; <kbd>F1</kbd> opens this help. Your changes are saved when you open another show
or close the program.</p>

<h2>1. Pictures</h2>
<ul>
<li><b>Open pictures</b>: choose a folder. Its pictures appear on the left under <b>Pictures in the folder</b>.</li>
<li>Drag pictures with the mouse button held down into <b>Pictures in the show</b> on the right, or double-click them.
The arrow buttons add the marked or all pictures and remove them again.</li>
<li>Change the order by dragging within the list or with <b>Sort</b> (by date, file name, caption …).</li>
<li>Each picture in the list has a <b>display time</b>, a <b>transition</b> and a <b>caption</b>.
The buttons <b>Display time</b>, <b>Transitions</b> and <b>Captions</b> change many pictures at once.</li>
<li>The transition selection below the lists plays six transitions. Double-click a transition to give it to every
marked picture; you can also drag it onto a picture or use <b>Apply</b>. <b>Replay</b> plays them again.</li>
<li>Turning, mirroring and the <b>Image editor</b> (<kbd>F5</kbd>) change the show's copy of the picture,
never your original.</li>
</ul>

<h2>2. Music</h2>
<ul>
<li><b>Add music files</b> adds MP3, WAV and other music files to the show; <b>Import music from CD</b> reads
tracks from an audio CD.</li>
<li>The tracks play in the order of the list. <b>Play</b> lets you listen to a track.</li>
<li>The display on the right compares the length of the music with the length of the pictures.</li>
</ul>

<h2>3. Settings</h2>
<ul>
<li><b>Show title</b>: you cannot go on without a title. The title also names the videos and the gallery.</li>
<li><b>Play in a loop</b>, <b>Full screen</b>, <b>Advance pictures with the arrow keys</b>, <b>Show captions</b>
and <b>Show file names</b> control the playback.</li>
<li>Background and caption colour, font, font size and the caption distance from the bottom edge
(<b>TV settings</b>) apply to the player, the videos and the screen saver.</li>
<li><b>Burn method</b> and <b>When finished</b> (hibernate or switch off once a video is ready) concern the video output.</li>
</ul>

<h2>4. Create</h2>
<p>Choose what to make:</p>
<table>
<tr><th>Choice</th><th>Result</th></tr>
<tr><td>Show for this PC</td><td>The show is prepared for the show player and plays at once. A desktop shortcut to the
player can be made.</td></tr>
<tr><td>Show for a CD-ROM</td><td>A folder with the player and the chosen shows, ready to burn as a data CD;
if you wish it is burnt right away.</td></tr>
<tr><td>Video for a DVD player, a portable device or a video portal</td><td>A video file; you choose the device and
format on the next page (see below).</td></tr>
<tr><td>Web gallery</td><td>HTML pages with thumbnails, one page per picture and a fading slide show. The dialog shows
a preview; the pages are in the output folder you chose, ready to upload.</td></tr>
<tr><td>Screen saver</td><td>The show as a screen saver for this computer.</td></tr>
</table>

<h3>Which video format?</h3>
<table>
<tr><th>Played on</th><th>Format</th></tr>
<tr><td>DVD player</td><td>MPEG2 (DVD) for any video DVD; VCD or SVCD on a blank CD; DivX if the player supports DivX</td></tr>
<tr><td>Computer</td><td>DivX, MP4 or WMV</td></tr>
<tr><td>Internet</td><td>FLV or SWF; MP4 for video portals</td></tr>
<tr><td>Portable device</td><td>MP4, iPod, iPad, 3GP (mobile phones) or PSP</td></tr>
</table>
<p>The button <b>Expert Settings</b> shows every format, frame size and codec together with the disk space needed and
free. While the video is made, a window shows the progress; afterwards <b>How to burn</b> opens the page
<a href="vcd.html">How to burn</a>.</p>
""",
    "vcd.html": """
<p>When it is finished, a video is a file in the shows' video folder. This is how it gets onto a disc:</p>
<h2>VCD and SVCD</h2>
<ul>
<li>When <b>Burn the VCD/SVCD after creation</b> is ticked on the format page, the burning program starts by itself
as soon as the video is ready. Insert a blank CD.</li>
<li>The <b>burn method</b> (step 3) is normally <i>Disc at once</i>; choose <i>Track at once</i> only when your burner
cannot do that.</li>
<li>With a burning program of your own, start a “Video CD” (or “Super Video CD”) project and add the MPEG file.
Do not burn the file as a data CD: a DVD player would not play it.</li>
</ul>
<h2>DVD</h2>
<ul>
<li>An MPEG2 video (format DVD) is burnt as a <b>video DVD</b> with a burning program, which makes the VIDEO_TS
folder for it.</li>
<li>Burn DivX videos as a data CD or data DVD when your DVD player can play DivX.</li>
</ul>
<h2>CD-ROM with player</h2>
<p>The choice “Show for a CD-ROM” puts a folder together. Burn its whole content as a <b>data CD</b>; the CD holds
the player that plays the shows on a computer.</p>
<p class="note">Tip: burn at a low speed; older DVD players read such discs more reliably.</p>
""",
    "fhelp.html": """
<p>The image editor works on a copy of the picture. The result is only taken over when you save or press
<b>Done - Back</b>; <b>Undo</b> takes steps back.</p>
<h2>The main tools</h2>
<ul>
<li><b>Turn and mirror</b>: turn by 90° or 180°, mirror horizontally or vertically.</li>
<li><b>Crop</b>: drag a frame with the mouse and cut the picture to it.</li>
<li><b>Resize</b>: width and height in pixels; “Keep aspect ratio” prevents distortion.</li>
<li><b>Colour correction RGB</b> and <b>Sharpen / Blur</b>: the preview shows the result before you apply it.</li>
<li><b>Effects</b>: ready-made picture effects such as greyscale, sepia or emboss.</li>
<li><b>Text</b>: choose font, colour and shadow and place the text in the picture.</li>
<li><b>Remove red eyes</b>: see <a href="roteaugen.html">Removing red eyes</a>.</li>
</ul>
<h2>Saving</h2>
<p>When saving you choose the file name, format and quality. The original stays as it was when you choose a new name.</p>
""",
    "roteaugen.html": """
<p>This is how you remove red eyes from a photo:</p>
<ol>
<li>Choose <b>Remove red eyes</b>. The mouse pointer becomes a cross.</li>
<li>Drag an ellipse tightly around one eye.</li>
<li>Pick the eye colour you want in the colour table (usually black).</li>
<li>Adjust the sliders <b>Threshold</b> (how red a point must be) and <b>Lightness</b>.</li>
<li>Click <b>Remove red eyes</b>. Repeat steps 2 to 5 for the other eye.</li>
<li><b>Done - Back</b> keeps the result; <b>Undo</b> takes back the last step.</li>
</ol>
<p class="note">Without a marked area or without a chosen colour a message appears and the picture stays unchanged.
A small, tight mark spares skin and lips.</p>
""",
}

TEXTS["it"] = {
    "titles": {
        "help.html": "Guida",
        "vcd.html": "Come masterizzare",
        "fhelp.html": "Modifica immagini",
        "roteaugen.html": "Rimuovere gli occhi rossi",
    },
    "help.html": """
<p>Il programma trasforma le vostre foto in una presentazione in quattro passi: immagini, musica, impostazioni e
creazione. Dalla presentazione nascono video, una cartella per il lettore, un CD-ROM, uno screen saver o una
galleria web.</p>
<p>Per iniziare scegliete <b>Nuova presentazione</b>, <b>Apri presentazione</b> o <b>Elimina presentazioni</b>.
<kbd>F10</kbd> passa al passo successivo, <kbd>F9</kbd> a quello precedente; <kbd>F1</kbd> apre questa guida.
Le modifiche vengono salvate quando aprite un'altra presentazione o chiudete il programma.</p>

<h2>1. Immagini</h2>
<ul>
<li><b>Apri immagini</b>: scegliete una cartella. Le sue immagini compaiono a sinistra.</li>
<li>Trascinate le immagini tenendo premuto il pulsante del mouse nell'elenco della presentazione a destra, oppure
fate doppio clic. I pulsanti a freccia aggiungono e rimuovono le immagini selezionate o tutte.</li>
<li>L'ordine si cambia trascinando nell'elenco o con <b>Ordina</b> (per data, nome del file, testo …).</li>
<li>Ogni immagine ha una <b>durata</b>, una <b>transizione</b> e una <b>didascalia</b>; i pulsanti sopra l'elenco
le cambiano per molte immagini insieme.</li>
<li>La selezione delle transizioni sotto gli elenchi ne mostra sei. Con un doppio clic una transizione passa a tutte
le immagini selezionate; potete anche trascinarla su un'immagine o usare <b>Applica</b>.</li>
<li>Ruotare, specchiare e la <b>modifica immagini</b> (<kbd>F5</kbd>) cambiano la copia nella presentazione,
mai il vostro originale.</li>
</ul>

<h2>2. Musica</h2>
<ul>
<li><b>Aggiungi file musicali</b> inserisce file MP3, WAV e altri; un CD audio può essere letto direttamente.</li>
<li>I brani suonano nell'ordine dell'elenco. Con <b>Riproduci</b> ascoltate un brano.</li>
<li>L'indicazione a destra confronta la durata della musica con quella delle immagini.</li>
</ul>

<h2>3. Impostazioni</h2>
<ul>
<li><b>Titolo della presentazione</b>: senza titolo non si prosegue. Il titolo dà il nome anche ai video e alla
galleria.</li>
<li>Ripetizione continua, schermo intero, avanzamento con i tasti freccia, didascalie e nomi dei file controllano
la riproduzione.</li>
<li>Colore di sfondo e del testo, carattere, dimensione e distanza della didascalia dal bordo inferiore
(<b>impostazioni TV</b>) valgono per il lettore, i video e lo screen saver.</li>
<li>Il metodo di masterizzazione e l'azione al termine (ibernazione o spegnimento quando il video è pronto)
riguardano i video.</li>
</ul>

<h2>4. Creare</h2>
<table>
<tr><th>Scelta</th><th>Risultato</th></tr>
<tr><td>Presentazione per questo PC</td><td>La presentazione viene preparata per il lettore e riprodotta subito.</td></tr>
<tr><td>Presentazione per un CD-ROM</td><td>Una cartella con il lettore e le presentazioni scelte, pronta da
masterizzare come CD dati.</td></tr>
<tr><td>Video per lettore DVD, dispositivo portatile o portale video</td><td>Un file video; dispositivo e formato si
scelgono nella pagina seguente.</td></tr>
<tr><td>Galleria web</td><td>Pagine HTML con miniature, una pagina per immagine e una presentazione in dissolvenza,
nella cartella di destinazione scelta.</td></tr>
<tr><td>Screen saver</td><td>La presentazione come screen saver di questo computer.</td></tr>
</table>
<h3>Quale formato video?</h3>
<table>
<tr><th>Riprodotto su</th><th>Formato</th></tr>
<tr><td>Lettore DVD</td><td>MPEG2 (DVD) per ogni DVD video; VCD o SVCD su CD vergine; DivX se il lettore lo supporta</td></tr>
<tr><td>Computer</td><td>DivX, MP4 o WMV</td></tr>
<tr><td>Internet</td><td>FLV o SWF; MP4 per i portali video</td></tr>
<tr><td>Dispositivo portatile</td><td>MP4, iPod, iPad, 3GP (cellulari) o PSP</td></tr>
</table>
<p><b>Impostazioni avanzate</b> mostra tutti i formati, le risoluzioni e i codec con lo spazio su disco necessario e
libero. Dopo la creazione, la pagina <a href="vcd.html">Come masterizzare</a> spiega il passo successivo.</p>
""",
    "vcd.html": """
<p>Una volta pronto, il video è un file nella cartella dei video. Ecco come portarlo su un disco:</p>
<h2>VCD e SVCD</h2>
<ul>
<li>Se nella pagina dei formati è spuntata la masterizzazione dopo la creazione, il programma di masterizzazione parte
da solo appena il video è pronto. Inserite un CD vergine.</li>
<li>Il metodo di masterizzazione (passo 3) è normalmente <i>Disc at once</i>; scegliete <i>Track at once</i> solo se il
masterizzatore non lo supporta.</li>
<li>Con un vostro programma di masterizzazione create un progetto “Video CD” (o “Super Video CD”) e aggiungete il file
MPEG. Non masterizzatelo come CD dati: un lettore DVD non lo riprodurrebbe.</li>
</ul>
<h2>DVD</h2>
<ul>
<li>Un video MPEG2 (formato DVD) si masterizza come <b>DVD video</b> con un programma che crea la cartella VIDEO_TS.</li>
<li>I video DivX si masterizzano come CD o DVD dati, se il lettore DVD riproduce DivX.</li>
</ul>
<h2>CD-ROM con lettore</h2>
<p>La scelta “Presentazione per un CD-ROM” prepara una cartella. Masterizzate tutto il suo contenuto come
<b>CD dati</b>; il CD contiene il lettore che riproduce le presentazioni sul computer.</p>
<p class="note">Consiglio: masterizzate a bassa velocità; i lettori DVD più vecchi leggono meglio questi dischi.</p>
""",
    "fhelp.html": """
<p>La modifica immagini lavora su una copia dell'immagine. Il risultato viene adottato solo quando salvate o
confermate; <b>Annulla</b> torna indietro di un passo.</p>
<h2>Gli strumenti principali</h2>
<ul>
<li><b>Ruotare e specchiare</b>: di 90° o 180°, in orizzontale o in verticale.</li>
<li><b>Ritagliare</b>: trascinate un riquadro con il mouse e ritagliate l'immagine.</li>
<li><b>Ridimensionare</b>: larghezza e altezza in pixel; mantenere le proporzioni evita distorsioni.</li>
<li><b>Correzione colore RGB</b> e <b>nitidezza / sfocatura</b>: l'anteprima mostra il risultato prima di applicarlo.</li>
<li><b>Effetti</b>: effetti pronti come scala di grigi, seppia o rilievo.</li>
<li><b>Testo</b>: scegliete carattere, colore e ombra e posizionate il testo.</li>
<li><b>Occhi rossi</b>: vedere <a href="roteaugen.html">Rimuovere gli occhi rossi</a>.</li>
</ul>
<h2>Salvare</h2>
<p>Al salvataggio scegliete nome, formato e qualità. L'originale resta invariato se scegliete un nuovo nome.</p>
""",
    "roteaugen.html": """
<p>Ecco come rimuovere gli occhi rossi da una foto:</p>
<ol>
<li>Scegliete la rimozione degli occhi rossi. Il puntatore diventa una croce.</li>
<li>Trascinate un'ellisse stretta intorno a un occhio.</li>
<li>Scegliete il colore desiderato nella tabella dei colori (di solito nero).</li>
<li>Regolate i cursori <b>soglia</b> (quanto rosso deve essere un punto) e <b>luminosità</b>.</li>
<li>Fate clic sul pulsante di rimozione. Ripetete i passi da 2 a 5 per l'altro occhio.</li>
<li>Il pulsante di conferma conserva il risultato; <b>Annulla</b> toglie l'ultimo passo.</li>
</ol>
<p class="note">Senza un'area segnata o senza colore scelto compare un avviso e l'immagine non cambia.
Un segno piccolo e aderente risparmia pelle e labbra.</p>
""",
}

TEXTS["es"] = {
    "titles": {
        "help.html": "Ayuda",
        "vcd.html": "Cómo grabar",
        "fhelp.html": "Edición de imágenes",
        "roteaugen.html": "Eliminar ojos rojos",
    },
    "help.html": """
<p>El programa convierte sus fotos en una presentación en cuatro pasos: imágenes, música, ajustes y crear.
A partir de la presentación se crean vídeos, una carpeta para el reproductor, un CD-ROM, un salvapantallas o una
galería web.</p>
<p>Para empezar elija <b>Nueva presentación</b>, <b>Abrir presentación</b> o <b>Borrar presentaciones</b>.
<kbd>F10</kbd> pasa al paso siguiente, <kbd>F9</kbd> al anterior; <kbd>F1</kbd> abre esta ayuda. Los cambios se
guardan al abrir otra presentación o al cerrar el programa.</p>

<h2>1. Imágenes</h2>
<ul>
<li><b>Abrir imágenes</b>: elija una carpeta. Sus imágenes aparecen a la izquierda.</li>
<li>Arrastre las imágenes con el botón del ratón pulsado a la lista de la presentación a la derecha, o haga doble
clic. Los botones de flecha añaden y quitan las imágenes marcadas o todas.</li>
<li>El orden se cambia arrastrando en la lista o con <b>Ordenar</b> (por fecha, nombre de archivo, texto …).</li>
<li>Cada imagen tiene un <b>tiempo de visualización</b>, una <b>transición</b> y un <b>texto</b>; los botones sobre
la lista los cambian para muchas imágenes a la vez.</li>
<li>La selección de transiciones bajo las listas muestra seis. Con doble clic una transición pasa a todas las
imágenes marcadas; también puede arrastrarla sobre una imagen o usar <b>Aplicar</b>.</li>
<li>Girar, reflejar y la <b>edición de imágenes</b> (<kbd>F5</kbd>) cambian la copia de la presentación, nunca su
original.</li>
</ul>

<h2>2. Música</h2>
<ul>
<li><b>Añadir archivos de música</b> incorpora archivos MP3, WAV y otros; también se pueden leer pistas de un CD de
audio.</li>
<li>Las pistas suenan en el orden de la lista. Con <b>Reproducir</b> escucha una pista.</li>
<li>La indicación de la derecha compara la duración de la música con la de las imágenes.</li>
</ul>

<h2>3. Ajustes</h2>
<ul>
<li><b>Título de la presentación</b>: sin título no se puede continuar. El título da nombre también a los vídeos y
a la galería.</li>
<li>Repetición continua, pantalla completa, avance con las teclas de flecha, textos y nombres de archivo controlan la
reproducción.</li>
<li>Color de fondo y de texto, fuente, tamaño y distancia del texto al borde inferior (<b>ajustes de TV</b>) valen
para el reproductor, los vídeos y el salvapantallas.</li>
<li>El modo de grabación y la acción al terminar (hibernar o apagar cuando el vídeo esté listo) afectan a los
vídeos.</li>
</ul>

<h2>4. Crear</h2>
<table>
<tr><th>Opción</th><th>Resultado</th></tr>
<tr><td>Presentación para este PC</td><td>La presentación se prepara para el reproductor y se reproduce enseguida.</td></tr>
<tr><td>Presentación para un CD-ROM</td><td>Una carpeta con el reproductor y las presentaciones elegidas, lista para
grabar como CD de datos.</td></tr>
<tr><td>Vídeo para reproductor de DVD, dispositivo portátil o portal de vídeo</td><td>Un archivo de vídeo; el
dispositivo y el formato se eligen en la página siguiente.</td></tr>
<tr><td>Galería web</td><td>Páginas HTML con miniaturas, una página por imagen y una presentación con fundido, en la
carpeta de destino elegida.</td></tr>
<tr><td>Salvapantallas</td><td>La presentación como salvapantallas de este ordenador.</td></tr>
</table>
<h3>¿Qué formato de vídeo?</h3>
<table>
<tr><th>Se reproduce en</th><th>Formato</th></tr>
<tr><td>Reproductor de DVD</td><td>MPEG2 (DVD) para cualquier DVD de vídeo; VCD o SVCD en un CD virgen; DivX si el
reproductor lo admite</td></tr>
<tr><td>Ordenador</td><td>DivX, MP4 o WMV</td></tr>
<tr><td>Internet</td><td>FLV o SWF; MP4 para portales de vídeo</td></tr>
<tr><td>Dispositivo portátil</td><td>MP4, iPod, iPad, 3GP (móviles) o PSP</td></tr>
</table>
<p><b>Configuración de expertos</b> muestra todos los formatos, resoluciones y códecs con el espacio en disco
necesario y libre. Después, la página <a href="vcd.html">Cómo grabar</a> explica el paso siguiente.</p>
""",
    "vcd.html": """
<p>Una vez terminado, el vídeo es un archivo en la carpeta de vídeos. Así llega a un disco:</p>
<h2>VCD y SVCD</h2>
<ul>
<li>Si en la página de formatos está marcada la grabación tras la creación, el programa de grabación se inicia solo
en cuanto el vídeo está listo. Introduzca un CD virgen.</li>
<li>El modo de grabación (paso 3) es normalmente <i>Disc at once</i>; elija <i>Track at once</i> solo si su grabadora
no lo admite.</li>
<li>Con un programa de grabación propio cree un proyecto “Video CD” (o “Super Video CD”) y añada el archivo MPEG.
No lo grabe como CD de datos: un reproductor de DVD no lo reproduciría.</li>
</ul>
<h2>DVD</h2>
<ul>
<li>Un vídeo MPEG2 (formato DVD) se graba como <b>DVD de vídeo</b> con un programa que crea la carpeta VIDEO_TS.</li>
<li>Los vídeos DivX se graban como CD o DVD de datos si el reproductor de DVD admite DivX.</li>
</ul>
<h2>CD-ROM con reproductor</h2>
<p>La opción “Presentación para un CD-ROM” prepara una carpeta. Grabe todo su contenido como <b>CD de datos</b>;
el CD contiene el reproductor que muestra las presentaciones en el ordenador.</p>
<p class="note">Consejo: grabe a baja velocidad; los reproductores de DVD antiguos leen mejor esos discos.</p>
""",
    "fhelp.html": """
<p>La edición de imágenes trabaja sobre una copia de la imagen. El resultado solo se adopta al guardar o confirmar;
<b>Deshacer</b> retrocede un paso.</p>
<h2>Las herramientas principales</h2>
<ul>
<li><b>Girar y reflejar</b>: 90° o 180°, en horizontal o en vertical.</li>
<li><b>Recortar</b>: arrastre un marco con el ratón y recorte la imagen.</li>
<li><b>Cambiar tamaño</b>: anchura y altura en píxeles; mantener la proporción evita deformaciones.</li>
<li><b>Corrección de color RGB</b> y <b>enfoque / desenfoque</b>: la vista previa muestra el resultado antes de
aplicarlo.</li>
<li><b>Efectos</b>: efectos listos como escala de grises, sepia o relieve.</li>
<li><b>Texto</b>: elija fuente, color y sombra y coloque el texto.</li>
<li><b>Ojos rojos</b>: vea <a href="roteaugen.html">Eliminar ojos rojos</a>.</li>
</ul>
<h2>Guardar</h2>
<p>Al guardar elija nombre, formato y calidad. El original no cambia si elige un nombre nuevo.</p>
""",
    "roteaugen.html": """
<p>Así elimina los ojos rojos de una foto:</p>
<ol>
<li>Elija la eliminación de ojos rojos. El puntero se convierte en una cruz.</li>
<li>Arrastre una elipse ajustada alrededor de un ojo.</li>
<li>Elija el color de ojos deseado en la tabla de colores (normalmente negro).</li>
<li>Ajuste los controles <b>umbral</b> (cuán rojo debe ser un punto) y <b>luminosidad</b>.</li>
<li>Pulse el botón de eliminar. Repita los pasos 2 a 5 para el otro ojo.</li>
<li>El botón de confirmar conserva el resultado; <b>Deshacer</b> quita el último paso.</li>
</ol>
<p class="note">Sin una zona marcada o sin color elegido aparece un aviso y la imagen no cambia.
Una marca pequeña y ajustada respeta la piel y los labios.</p>
""",
}

TEXTS["fr"] = {
    "titles": {
        "help.html": "Aide",
        "vcd.html": "Comment graver",
        "fhelp.html": "Retouche d’images",
        "roteaugen.html": "Supprimer les yeux rouges",
    },
    "help.html": """
<p>Le programme transforme vos photos en diaporama en quatre étapes : images, musique, réglages et création.
Le diaporama donne des vidéos, un dossier pour le lecteur, un CD-ROM, un économiseur d’écran ou une galerie web.</p>
<p>Pour commencer, choisissez <b>Nouveau diaporama</b>, <b>Ouvrir un diaporama</b> ou <b>Supprimer des diaporamas</b>.
<kbd>F10</kbd> passe à l’étape suivante, <kbd>F9</kbd> à la précédente ; <kbd>F1</kbd> ouvre cette aide.
Les modifications sont enregistrées quand vous ouvrez un autre diaporama ou fermez le programme.</p>

<h2>1. Images</h2>
<ul>
<li><b>Ouvrir des images</b> : choisissez un dossier. Ses images apparaissent à gauche.</li>
<li>Faites glisser les images, bouton de la souris enfoncé, dans la liste du diaporama à droite, ou double-cliquez.
Les boutons fléchés ajoutent et retirent les images marquées ou toutes.</li>
<li>L’ordre se change en faisant glisser dans la liste ou avec <b>Trier</b> (par date, nom de fichier, texte …).</li>
<li>Chaque image a une <b>durée</b>, une <b>transition</b> et une <b>légende</b> ; les boutons au-dessus de la liste
les modifient pour plusieurs images à la fois.</li>
<li>La sélection des transitions sous les listes en montre six. Un double-clic donne la transition à toutes les
images marquées ; vous pouvez aussi la glisser sur une image ou utiliser <b>Appliquer</b>.</li>
<li>Tourner, retourner et la <b>retouche d’images</b> (<kbd>F5</kbd>) modifient la copie du diaporama, jamais votre
original.</li>
</ul>

<h2>2. Musique</h2>
<ul>
<li><b>Ajouter des fichiers musicaux</b> insère des fichiers MP3, WAV et autres ; un CD audio peut aussi être lu.</li>
<li>Les morceaux sont joués dans l’ordre de la liste. <b>Lecture</b> permet d’écouter un morceau.</li>
<li>L’affichage à droite compare la durée de la musique à celle des images.</li>
</ul>

<h2>3. Réglages</h2>
<ul>
<li><b>Titre du diaporama</b> : sans titre, impossible de continuer. Le titre nomme aussi les vidéos et la galerie.</li>
<li>Lecture en boucle, plein écran, avance avec les touches fléchées, légendes et noms de fichiers règlent la
lecture.</li>
<li>Couleur du fond et du texte, police, taille et distance de la légende au bord inférieur (<b>réglages TV</b>)
valent pour le lecteur, les vidéos et l’économiseur d’écran.</li>
<li>Le mode de gravure et l’action en fin de travail (veille prolongée ou arrêt quand la vidéo est prête)
concernent les vidéos.</li>
</ul>

<h2>4. Créer</h2>
<table>
<tr><th>Choix</th><th>Résultat</th></tr>
<tr><td>Diaporama pour ce PC</td><td>Le diaporama est préparé pour le lecteur et joué aussitôt.</td></tr>
<tr><td>Diaporama pour un CD-ROM</td><td>Un dossier avec le lecteur et les diaporamas choisis, prêt à graver comme
CD de données.</td></tr>
<tr><td>Vidéo pour lecteur DVD, appareil mobile ou portail vidéo</td><td>Un fichier vidéo ; l’appareil et le format
se choisissent à la page suivante.</td></tr>
<tr><td>Galerie web</td><td>Des pages HTML avec miniatures, une page par image et un diaporama en fondu, dans le
dossier de destination choisi.</td></tr>
<tr><td>Économiseur d’écran</td><td>Le diaporama comme économiseur d’écran de cet ordinateur.</td></tr>
</table>
<h3>Quel format vidéo ?</h3>
<table>
<tr><th>Lu sur</th><th>Format</th></tr>
<tr><td>Lecteur DVD</td><td>MPEG2 (DVD) pour tout DVD vidéo ; VCD ou SVCD sur CD vierge ; DivX si le lecteur le prend
en charge</td></tr>
<tr><td>Ordinateur</td><td>DivX, MP4 ou WMV</td></tr>
<tr><td>Internet</td><td>FLV ou SWF ; MP4 pour les portails vidéo</td></tr>
<tr><td>Appareil mobile</td><td>MP4, iPod, iPad, 3GP (téléphones) ou PSP</td></tr>
</table>
<p><b>Réglages avancés</b> montre tous les formats, résolutions et codecs avec l’espace disque nécessaire et libre.
Ensuite, la page <a href="vcd.html">Comment graver</a> explique l’étape suivante.</p>
""",
    "vcd.html": """
<p>Une fois terminée, la vidéo est un fichier dans le dossier des vidéos. Voici comment la mettre sur un disque :</p>
<h2>VCD et SVCD</h2>
<ul>
<li>Si la gravure après la création est cochée sur la page des formats, le programme de gravure démarre tout seul dès
que la vidéo est prête. Insérez un CD vierge.</li>
<li>Le mode de gravure (étape 3) est normalement <i>Disc at once</i> ; choisissez <i>Track at once</i> seulement si
votre graveur ne le permet pas.</li>
<li>Avec votre propre programme de gravure, créez un projet « Video CD » (ou « Super Video CD ») et ajoutez le fichier
MPEG. Ne le gravez pas comme CD de données : un lecteur DVD ne le lirait pas.</li>
</ul>
<h2>DVD</h2>
<ul>
<li>Une vidéo MPEG2 (format DVD) se grave comme <b>DVD vidéo</b> avec un programme qui crée le dossier VIDEO_TS.</li>
<li>Les vidéos DivX se gravent comme CD ou DVD de données si le lecteur DVD lit le DivX.</li>
</ul>
<h2>CD-ROM avec lecteur</h2>
<p>Le choix « Diaporama pour un CD-ROM » prépare un dossier. Gravez tout son contenu comme <b>CD de données</b> ;
le CD contient le lecteur qui joue les diaporamas sur l’ordinateur.</p>
<p class="note">Conseil : gravez à faible vitesse ; les anciens lecteurs DVD lisent mieux ces disques.</p>
""",
    "fhelp.html": """
<p>La retouche d’images travaille sur une copie de l’image. Le résultat n’est repris qu’à l’enregistrement ou à la
confirmation ; <b>Annuler</b> revient d’une étape en arrière.</p>
<h2>Les outils principaux</h2>
<ul>
<li><b>Tourner et retourner</b> : de 90° ou 180°, horizontalement ou verticalement.</li>
<li><b>Recadrer</b> : tracez un cadre avec la souris et recadrez l’image.</li>
<li><b>Redimensionner</b> : largeur et hauteur en pixels ; garder les proportions évite les déformations.</li>
<li><b>Correction des couleurs RVB</b> et <b>netteté / flou</b> : l’aperçu montre le résultat avant de l’appliquer.</li>
<li><b>Effets</b> : des effets prêts comme niveaux de gris, sépia ou relief.</li>
<li><b>Texte</b> : choisissez police, couleur et ombre et placez le texte.</li>
<li><b>Yeux rouges</b> : voir <a href="roteaugen.html">Supprimer les yeux rouges</a>.</li>
</ul>
<h2>Enregistrer</h2>
<p>À l’enregistrement, choisissez le nom, le format et la qualité. L’original reste intact si vous choisissez un
nouveau nom.</p>
""",
    "roteaugen.html": """
<p>Voici comment supprimer les yeux rouges d’une photo :</p>
<ol>
<li>Choisissez la suppression des yeux rouges. Le pointeur devient une croix.</li>
<li>Tracez une ellipse serrée autour d’un œil.</li>
<li>Choisissez la couleur des yeux voulue dans la table des couleurs (souvent le noir).</li>
<li>Réglez les curseurs <b>seuil</b> (à quel point un point doit être rouge) et <b>luminosité</b>.</li>
<li>Cliquez sur le bouton de suppression. Répétez les étapes 2 à 5 pour l’autre œil.</li>
<li>Le bouton de confirmation garde le résultat ; <b>Annuler</b> retire la dernière étape.</li>
</ol>
<p class="note">Sans zone marquée ou sans couleur choisie, un message apparaît et l’image ne change pas.
Une marque petite et serrée épargne la peau et les lèvres.</p>
""",
}


def page(folder, lang, page_name):
    texts = TEXTS[lang]
    title = texts["titles"][page_name]
    languages = []
    for other_folder, other_lang, other_name in LANGUAGES:
        if other_lang == lang:
            languages.append('<strong lang="%s">%s</strong>' % (other_lang, other_name))
        else:
            languages.append('<a lang="%s" hreflang="%s" href="../%s/%s">%s</a>'
                             % (other_lang, other_lang, other_folder, page_name, other_name))
    pages = []
    for other in PAGES:
        if other == page_name:
            pages.append("<strong>%s</strong>" % texts["titles"][other])
        else:
            pages.append('<a href="%s">%s</a>' % (other, texts["titles"][other]))
    return """<!DOCTYPE html>
<html lang="%s" xmlns="http://www.w3.org/1999/xhtml">
<head>
<meta charset="utf-8" />
<meta name="viewport" content="width=device-width, initial-scale=1" />
<title>%s</title>
<style>
%s
</style>
</head>
<body>
<nav>%s</nav>
<nav>%s</nav>
<h1>%s</h1>
%s
</body>
</html>
""" % (lang, title, STYLE, "\n".join(languages), "\n".join(pages), title, texts[page_name].strip())


def main():
    for folder, lang, _ in LANGUAGES:
        os.makedirs(os.path.join(ROOT, folder), exist_ok=True)
        for name in PAGES:
            with open(os.path.join(ROOT, folder, name), "w", encoding="utf-8", newline="\n") as f:
                f.write(page(folder, lang, name))
    return 0


if __name__ == "__main__":
    sys.exit(main())
