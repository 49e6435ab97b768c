#!/usr/bin/env python3
"""A stand-in for the maker's FTP resource store on 127.0.0.1, for the tests.

Usage: ftp_double.py ROOT USER PASSWORD [RATE [CERTIFICATE]]
  Serves the folder ROOT (read only) to USER with PASSWORD on an ephemeral port of 127.0.0.1 and prints the
  port as the first line of standard output. Passive and active data connections are both served. RATE, when
  given and not 0, limits every download to that many bytes per second. CERTIFICATE, a PEM file holding the
  certificate and its key, makes the server offer explicit TLS (AUTH TLS) and require it on the control and
  the data connections, so that a client which gets through has spoken TLS.
"""
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer

root, user, password = sys.argv[1], sys.argv[2], sys.argv[3]
rate = int(sys.argv[4]) if len(sys.argv) > 4 else 0
certificate = sys.argv[5] if len(sys.argv) > 5 else ""

logging.basicConfig(level=logging.ERROR)
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elr")


if certificate:
    from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler

    class SecureData(TLS_DTPHandler):
        # A client may open a passive data connection, and start its TLS handshake on it, before it sends the
        # command; pyftpdlib would close such a connection as idle, so it stays open while the handshake runs.
        def readable(self):
            return self._ssl_accepting or super().readable()

    class Handler(TLS_FTPHandler):
        certfile = certificate
        dtp_handler = SecureData
        tls_control_required = True
        tls_data_required = True
else:
    class Handler(FTPHandler):
        pass


Handler.authorizer = authorizer
Handler.masquerade_address = None
if rate:
    class Throttled(ThrottledDTPHandler):
        read_limit = rate
        write_limit = rate
    Handler.dtp_handler = Throttled

server = FTPServer(("127.0.0.1", 0), Handler)
print(server.socket.getsockname()[1], flush=True)
server.serve_forever(handle_exit=True)
