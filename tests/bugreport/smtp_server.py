#!/usr/bin/python3
"""A real SMTP server on loopback for the bug report's tests (aiosmtpd).

Prints "PORT n" once it listens on 127.0.0.1, then serves until its
standard input closes or it is terminated. It writes into OUT:
  log.jsonl       one line per command seen: {"peer": [ip, port], "cmd": ..., "arg": ...}
  mail-N.json     each message accepted: envelope, headers in order, the
                  decoded body (base64), the raw data (base64), whether TLS
                  was on.

Usage: smtp_server.py OUT [--refuse ADDRESS] [--vrfy CODE] [--tls CERT KEY]
  --refuse  VRFY and RCPT TO of ADDRESS answer 550 (a reply of two lines)
  --vrfy    every VRFY answers with this code, refused address or not
  --tls     offer STARTTLS with this certificate
"""

import argparse
import asyncio
import base64
import email
import email.policy
import json
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP


class Handler:
    def __init__(self, out, refuse, vrfy):
        self.out = out
        self.refuse = (refuse or "").lower()
        self.vrfy = vrfy
        self.count = 0

    def log(self, session, cmd, arg=""):
        with open(os.path.join(self.out, "log.jsonl"), "a") as f:
            f.write(json.dumps({"peer": list(session.peer[:2]), "cmd": cmd, "arg": arg}) + "\n")

    def refused(self, address):
        return self.refuse and address.strip("<>").lower() == self.refuse

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        self.log(session, "EHLO", hostname)
        session.host_name = hostname
        return responses

    async def handle_RSET(self, server, session, envelope):
        self.log(session, "RSET")
        return "250 OK"

    async def handle_VRFY(self, server, session, envelope, address):
        self.log(session, "VRFY", address)
        if self.vrfy:
            return "%d VRFY answered as asked" % self.vrfy
        if self.refused(address):
            return "550-5.1.1 <%s>: no such mailbox here\r\n550 5.1.1 try another address" % address
        return "252 2.0.0 Cannot VRFY user, but will accept message"

    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        self.log(session, "MAIL", address)
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        self.log(session, "RCPT", address)
        if self.refused(address):
            return "550-5.1.1 <%s>: recipient refused\r\n550 5.1.1 mailbox unknown" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.log(session, "DATA")
        raw = envelope.original_content
        message = email.message_from_bytes(raw, policy=email.policy.compat32)
        body = message.get_payload(decode=True) or b""
        self.count += 1
        record = {
            "peer": list(session.peer[:2]),
            "tls": session.ssl is not None,
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "headers": [[k, v] for k, v in message.items()],
            "body": base64.b64encode(body).decode(),
            "raw": base64.b64encode(raw).decode(),
        }
        with open(os.path.join(self.out, "mail-%d.json" % self.count), "w") as f:
            json.dump(record, f)
        return "250 2.0.0 OK queued"


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--refuse")
    parser.add_argument("--vrfy", type=int)
    parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    args = parser.parse_args()

    context = None
    if args.tls:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(*args.tls)
    handler = Handler(args.out, args.refuse, args.vrfy)
    loop = asyncio.get_running_loop()
    server = await loop.create_server(
        lambda: SMTP(handler, hostname="loopback.test", tls_context=context, timeout=30),
        host="127.0.0.1", port=0)
    print("PORT %d" % server.sockets[0].getsockname()[1], flush=True)

    # Serves until the test closes our standard input.
    done = loop.create_future()
    loop.add_reader(sys.stdin.fileno(), lambda: done.done() or (os.read(sys.stdin.fileno(), 1024) or done.set_result(None)))
    await done
    server.close()


if __name__ == "__main__":
    asyncio.run(main())
