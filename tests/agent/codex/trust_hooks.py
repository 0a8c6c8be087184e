#!/usr/bin/env python3
"""Trusts every hook of the user's configuration the way the agent's own hook review does: asks the
agent's app server for its hooks and records each one's current hash through the server's config writer.

    trust_hooks.py <codex executable> <working folder>

Prints what the agent then reports of each hook, one line each in the agent's order: its event, its time
limit in seconds and its trust status; and each warning or error the agent has about the hooks. Exits 1
when the server does not answer as expected.
"""
import json
import subprocess
import sys

TIMEOUT_SECONDS = 60


class AppServer:
    def __init__(self, executable, cwd):
        self.process = subprocess.Popen([executable, "app-server"], cwd=cwd, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.next_id = 0

    def request(self, method, params):
        self.next_id += 1
        self.send({"jsonrpc": "2.0", "id": self.next_id, "method": method, "params": params})
        for line in self.process.stdout:
            message = json.loads(line)
            if message.get("id") == self.next_id and "method" not in message:
                if "error" in message:
                    raise RuntimeError("%s failed: %s" % (method, message["error"]))
                return message["result"]
        raise RuntimeError("the app server closed before answering " + method)

    def send(self, message):
        self.process.stdin.write(json.dumps(message) + "\n")
        self.process.stdin.flush()

    def close(self):
        self.process.stdin.close()
        try:
            self.process.wait(TIMEOUT_SECONDS)
        except subprocess.TimeoutExpired:
            self.process.kill()


def list_hooks(server, cwd):
    listing = server.request("hooks/list", {"cwds": [cwd]})
    for entry in listing["data"]:
        for problem in entry["warnings"] + [error["message"] for error in entry["errors"]]:
            print("agent reports: " + problem)
    return [hook for entry in listing["data"] for hook in entry["hooks"]]


def main():
    executable, cwd = sys.argv[1], sys.argv[2]
    server = AppServer(executable, cwd)
    try:
        server.request("initialize", {"clientInfo": {"name": "bonkly-tests", "version": "1"}})
        server.send({"jsonrpc": "2.0", "method": "initialized"})
        hooks = list_hooks(server, cwd)
        edits = [{"keyPath": "hooks.state.%s.trusted_hash" % json.dumps(hook["key"]), "value": hook["currentHash"],
                  "mergeStrategy": "upsert"} for hook in hooks if hook["trustStatus"] != "trusted"]
        if edits:
            server.request("config/batchWrite", {"edits": edits})
        for hook in list_hooks(server, cwd):
            print("%s timeout=%d %s" % (hook["eventName"], hook["timeoutSec"], hook["trustStatus"]))
    finally:
        server.close()


if __name__ == "__main__":
    main()
