"""A small FTP server on 127.0.0.1 for the upload tests.

Prints the port it listens on as the first line of its output, logs every
command it receives to --log, each line after its time, and ends by itself
after --lifetime seconds.
"""
import argparse
import logging
import os
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--read-limit", type=int, default=0)
    parser.add_argument("--lifetime", type=float, default=120)
    args = parser.parse_args()

    # Each line starts with its time (seconds since the epoch), so that the
    # pace of an upload can be read from the log.
    logging.basicConfig(filename=args.log, level=logging.DEBUG, format="%(created).6f %(message)s")
    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")

    if args.cert:
        from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler

        class SecureData(TLS_DTPHandler):
            # The client finishes the data connection's handshake before it
            # sends STOR; the handler would only read once STOR arrived.
            def readable(self):
                return self._ssl_accepting or super().readable()

            def writable(self):
                return self._ssl_accepting or super().writable()

        class Handler(TLS_FTPHandler):
            pass

        Handler.dtp_handler = SecureData

        Handler.certfile = args.cert
        Handler.keyfile = args.key
        Handler.tls_control_required = True
        Handler.tls_data_required = True
    else:

        class Handler(FTPHandler):
            pass

    Handler.authorizer = authorizer
    if args.read_limit:

        class Throttled(ThrottledDTPHandler):
            pass

        if args.cert:
            raise SystemExit("--read-limit is for plain FTP only")

        Throttled.read_limit = args.read_limit
        Handler.dtp_handler = Throttled

    server = FTPServer(("127.0.0.1", 0), Handler)
    print(server.address[1], flush=True)
    timer = threading.Timer(args.lifetime, lambda: os._exit(3))
    timer.daemon = True
    timer.start()
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
