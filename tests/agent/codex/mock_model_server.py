#!/usr/bin/env python3
"""A stand-in for the model provider on the loopback interface: each turn asks for the shell commands given
on the command line, one at a time, then ends with a short message. Each answer waits <delay> seconds
first, so that the hooks of one step and the next do not fall into one reaction cooldown.

    mock_model_server.py <port file> <delay> <command>...

Writes the port it listens on to <port file> once it accepts connections. Speaks the streamed responses
protocol that the agent CLI uses ("POST .../responses", answered with server-sent events).
"""
import http.server
import json
import os
import sys
import time

DELAY_SECONDS = float(sys.argv[2])
COMMANDS = sys.argv[3:]
FINAL_MESSAGE = "Ran the commands: the tests failed, the listing worked. Done."


def events_for(request):
    done = sum(1 for item in request.get("input", []) if item.get("type") == "function_call_output")
    if done < len(COMMANDS):
        item = {"type": "function_call", "id": "fc_%d" % done, "call_id": "call_%d" % done, "name": "exec_command",
                "arguments": json.dumps({"cmd": COMMANDS[done], "yield_time_ms": 10000})}
    else:
        item = {"type": "message", "id": "msg_final", "role": "assistant", "status": "completed",
                "content": [{"type": "output_text", "text": FINAL_MESSAGE, "annotations": []}]}
    response = {"id": "resp_%d" % done, "object": "response", "status": "in_progress", "output": []}
    yield {"type": "response.created", "response": response}
    yield {"type": "response.output_item.added", "output_index": 0, "item": item}
    yield {"type": "response.output_item.done", "output_index": 0, "item": item}
    usage = {"input_tokens": 10, "input_tokens_details": {"cached_tokens": 0}, "output_tokens": 5,
             "output_tokens_details": {"reasoning_tokens": 0}, "total_tokens": 15}
    yield {"type": "response.completed", "response": dict(response, status="completed", output=[item], usage=usage)}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *arguments):
        pass

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        try:
            request = json.loads(self.rfile.read(length) or b"{}")
        except ValueError:
            request = {}
        if not self.path.endswith("/responses"):
            self.send_error(404)
            return
        time.sleep(DELAY_SECONDS)
        body = b"".join(("event: %s\ndata: %s\n\n" % (event["type"], json.dumps(event))).encode()
                        for event in events_for(request))
        self.send_response(200)
        self.send_header("Content-Type", "text/event-stream")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        self.send_error(404)


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    temporary = sys.argv[1] + ".tmp"
    with open(temporary, "w") as handle:
        handle.write(str(server.server_address[1]))
    os.replace(temporary, sys.argv[1])
    server.serve_forever()


if __name__ == "__main__":
    main()
