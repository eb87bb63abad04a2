"""An FTP server on 127.0.0.1 that answers as told, for the upload's odd cases.

Prints the port it listens on as the first line of its output, logs every
command it receives (and what became of each stored file) to --log, and ends
by itself after --lifetime seconds. --login says how the login goes, --store
how a STOR ends after the client has sent all its data; --later-login how
the logins after the first session's go.
"""
import argparse
import os
import socket
import sys
import threading

LOGIN = {
    # what the server answers to USER and to PASS
    "ok": ("331 Password required", "230 Logged in"),
    "busy-at-pass": ("331 Password required", "421 Too many users logged in, try again later"),
    "wants-tls": ("530 Non-anonymous sessions must use encryption", None),
    "refused-as-page": ("331 Password required",
                        '530 <a href="https://example.invalid/reset">Reset your password here</a>'),
    "refused-multi": ("331 Password required",
                      "530-Login incorrect.\r\n530-Too many failed logins lock the account.\r\n530 Bye"),
}


def hang_up(conn):
    conn.shutdown(socket.SHUT_RDWR)
    conn.close()


def serve(conn, args, log, session):
    lock = threading.Lock()

    def note(text):
        with lock:
            log.write(text + "\n")
            log.flush()

    def reply(text):
        note("-> " + text.replace("\r\n", " | "))
        conn.sendall((text + "\r\n").encode())

    f = conn.makefile("rb")
    if args.greeting:
        reply(args.greeting)
        if args.greeting.startswith("421"):
            hang_up(conn)
            return
    else:
        reply("220 Scripted")
    passive = None
    while True:
        line = f.readline()
        if not line:
            note("control closed by the client")
            return
        line = line.decode("utf-8", "replace").rstrip("\r\n")
        note("<- " + line)
        verb = line.split(" ", 1)[0].upper()
        login = args.later_login if session > 0 and args.later_login else args.login
        user_reply, pass_reply = LOGIN[login]
        if verb == "USER":
            reply(user_reply)
            if user_reply.startswith("421"):
                hang_up(conn)
                return
        elif verb == "PASS":
            reply(pass_reply)
            if pass_reply.startswith("421"):
                hang_up(conn)
                return
        elif verb == "PWD":
            reply('257 "/" is the current directory')
        elif verb in ("CWD", "MKD"):
            reply("250 OK")
        elif verb == "TYPE":
            reply("200 Type set")
        elif verb == "EPSV":
            passive = socket.socket()
            passive.bind(("127.0.0.1", 0))
            passive.listen(1)
            reply("229 Entering extended passive mode (|||%d|)" % passive.getsockname()[1])
        elif verb == "STOR" and passive is not None:
            name = line.split(" ", 1)[1]
            reply("150 Ok to send data")
            data, _ = passive.accept()
            passive.close()
            passive = None
            received = 0
            while True:
                chunk = data.recv(65536)
                if not chunk:
                    break
                received += len(chunk)
            data.close()
            note("stored %s %d" % (name, received))
            if args.store == "ok":
                reply("226 Transfer complete")
            elif args.store == "fails-at-end":
                reply("451 Requested action aborted: local error in processing")
            elif args.store == "disconnects":
                hang_up(conn)
                note("control closed by the server")
                return
        elif verb == "QUIT":
            reply("221 Bye")
            hang_up(conn)
            return
        else:
            reply("502 Not implemented")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--log", required=True)
    parser.add_argument("--login", default="ok", choices=sorted(LOGIN))
    parser.add_argument("--later-login", default="", choices=[""] + sorted(LOGIN))
    parser.add_argument("--store", default="ok", choices=["ok", "fails-at-end", "disconnects"])
    parser.add_argument("--greeting", default="")
    parser.add_argument("--lifetime", type=float, default=120)
    args = parser.parse_args()
    log = open(args.log, "w", encoding="utf-8")
    server = socket.socket()
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    server.listen(8)
    print(server.getsockname()[1], flush=True)
    timer = threading.Timer(args.lifetime, lambda: os._exit(3))
    timer.daemon = True
    timer.start()
    session = 0
    while True:
        conn, _ = server.accept()
        threading.Thread(target=serve, args=(conn, args, log, session), daemon=True).start()
        session += 1


if __name__ == "__main__":
    sys.exit(main())
