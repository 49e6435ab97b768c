#!/usr/bin/env python3
"""A real SMTP server on 127.0.0.1 for the tests (Debian's aiosmtpd).

Usage: smtp_double.py MODE FOLDER [CERT KEY]
  Listens on an ephemeral port and prints it as the first line of standard output.
  MODE: plain        AUTH LOGIN over the plain link, no STARTTLS
        tls          STARTTLS offered with CERT and KEY; AUTH only after it
        inject       as tls, with a forged "250" reply sent right behind the answer to STARTTLS, as a machine
                     in the middle of the plain link could
        multiline    as plain, with a greeting of two lines
        slow         as plain, greeting each client a second after it connected
        slow-replies as plain, every reply a second late: a mail takes seconds to go out
        refuse-auth  as plain, every account refused
        refuse-mail  as plain, MAIL FROM refused
        refuse-rcpt  as plain, RCPT TO refused
        refuse-data  as plain, the message refused after its data
        silent       accepts connections and never answers
        trickle      greets with a reply whose last line never comes: a "220-" line every 50 ms, for 20 s
        flood        the same as fast as 1 MB a second goes, for 20 s
  The account is user "user", password "secret". Each message is stored in FOLDER: message.eml (the data as
  received) and envelope.txt (the sender, then each recipient, a line each).
"""
import asyncio
import os
import socket
import ssl
import sys
import threading
import time

MODE, FOLDER = sys.argv[1], sys.argv[2]

if MODE == "silent":
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(5)
    print(listener.getsockname()[1], flush=True)
    held = []
    while True:
        connection, _ = listener.accept()
        held.append(connection)

if MODE in ("trickle", "flood"):
    def endless_greeting(connection):
        line = b"220-" + (b"x" * (1000 if MODE == "flood" else 20)) + b"\r\n"
        pause = 0.001 if MODE == "flood" else 0.05
        end = time.monotonic() + 20
        try:
            while time.monotonic() < end:
                connection.sendall(line)
                time.sleep(pause)
        except OSError:
            pass
        connection.close()

    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(5)
    print(listener.getsockname()[1], flush=True)
    while True:
        connection, _ = listener.accept()
        threading.Thread(target=endless_greeting, args=(connection,), daemon=True).start()

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class Handler:
    async def handle_MAIL(self, server, session, envelope, address, options):
        if MODE == "refuse-mail":
            return "550 sender refused"
        envelope.mail_from = address
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, options):
        if MODE == "refuse-rcpt":
            return "550 no such user"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if MODE == "refuse-data":
            return "554 message refused"
        with open(os.path.join(FOLDER, "message.eml"), "wb") as f:
            f.write(envelope.original_content)
        with open(os.path.join(FOLDER, "envelope.txt"), "w") as f:
            f.write("\n".join([envelope.mail_from] + envelope.rcpt_tos) + "\n")
        return "250 Message accepted"


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = (MODE != "refuse-auth" and isinstance(auth_data, LoginPassword)
          and auth_data.login == b"user" and auth_data.password == b"secret")
    return AuthResult(success=ok)


class Server(SMTP):
    greeted = False

    async def push(self, status):
        if MODE == "multiline" and not self.greeted and status.startswith("220 "):
            self.greeted = True
            await super().push("220-Welcome to the test server")
        if MODE == "inject" and isinstance(status, str) and status.startswith("220 ") and self.greeted:
            status += "\r\n250 2.0.0 forged"
        if MODE == "slow" and isinstance(status, str) and status.startswith("220 ") and not self.greeted:
            await asyncio.sleep(1)  # the greeting comes late: the client is still opening its session
        if MODE == "slow-replies":
            await asyncio.sleep(1)
        if isinstance(status, str) and status.startswith("220 "):
            self.greeted = True
        return await super().push(status)


def make():
    options = dict(authenticator=authenticator, auth_require_tls=(MODE in ("tls", "inject")), decode_data=False,
                   hostname="mail.test")
    if MODE in ("tls", "inject"):
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(sys.argv[3], sys.argv[4])
        options.update(tls_context=context, require_starttls=True)
    return Server(Handler(), **options)


async def main():
    server = await asyncio.get_running_loop().create_server(make, "127.0.0.1", 0)
    print(server.sockets[0].getsockname()[1], flush=True)
    await server.serve_forever()

asyncio.run(main())
