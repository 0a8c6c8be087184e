#!/usr/bin/env python3
"""One turn of the agent CLI against the program, on a private loopback interface: run inside a fresh
network namespace (unshare --user --map-root-user --net), with HOME holding the installed hook and the
agent's configuration, and the program's reactions enabled.

    run_agent_turn.py <program> <codex> <work folder> <output folder>

Brings the namespace's loopback up, starts the program and waits for its reaction server, trusts the hooks
through the agent's own app server, starts the mock model server and runs "codex exec" for one turn; then
stops the program. Leaves in <output folder>: program.stderr, codex.stdout, codex.stderr, trust.out and
status (one line per step, the last one "done" when every step ran).
"""
import fcntl
import os
import pathlib
import signal
import socket
import struct
import subprocess
import sys
import time

TOOLS = pathlib.Path(__file__).resolve().parent
STEP_TIMEOUT_SECONDS = 120
LISTENING = b"[Bonkly] Codex reaction server listening on 127.0.0.1:47777\n"
SIOCGIFFLAGS = 0x8913
SIOCSIFFLAGS = 0x8914
IFF_UP = 0x1


def loopback_up():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        request = struct.pack("16sH", b"lo", 0)
        flags = struct.unpack("16sH", fcntl.ioctl(probe, SIOCGIFFLAGS, request)[:18])[1]
        fcntl.ioctl(probe, SIOCSIFFLAGS, struct.pack("16sH", b"lo", flags | IFF_UP))


def wait_for(condition, what, seconds=STEP_TIMEOUT_SECONDS):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            raise RuntimeError("timed out waiting for " + what)
        time.sleep(0.05)


def program_wrote(text, output):
    return text in (output / "program.stderr").read_bytes()


class Steps:
    def __init__(self, output):
        self.status = open(output / "status", "w")

    def done(self, step):
        self.status.write(step + "\n")
        self.status.flush()


def main():
    program, codex, work, output = sys.argv[1], sys.argv[2], pathlib.Path(sys.argv[3]), pathlib.Path(sys.argv[4])
    steps = Steps(output)
    environment = dict(os.environ, QT_QPA_PLATFORM="offscreen", npm_config_update_notifier="false")
    # Nothing outside the namespace may answer the program's single-instance check.
    environment.pop("DBUS_SESSION_BUS_ADDRESS", None)
    loopback_up()
    steps.done("loopback up")

    program_log = open(output / "program.stderr", "wb")
    bonkly = subprocess.Popen([program], env=environment, stdout=subprocess.DEVNULL, stderr=program_log)
    try:
        wait_for(lambda: program_wrote(LISTENING, output) or bonkly.poll() is not None, "the reaction server")
        if bonkly.poll() is not None:
            raise RuntimeError("the program ended before its reaction server listened")
        steps.done("program listening")

        with open(output / "trust.out", "wb") as trust:
            subprocess.run([sys.executable, "-I", str(TOOLS / "trust_hooks.py"), codex, str(work)], env=environment,
                           stdout=trust, stderr=subprocess.STDOUT, timeout=STEP_TIMEOUT_SECONDS, check=True)
        steps.done("hooks trusted")

        port_file = output / "model.port"
        # Each step lasts longer than any reaction cooldown, so every reaction of the turn is played.
        commands = ["sleep 2; npm test", "sleep 2; ls"]
        model = subprocess.Popen([sys.executable, "-I", str(TOOLS / "mock_model_server.py"), str(port_file), "2"]
                                 + commands, env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wait_for(port_file.exists, "the model server")
            base_url = "http://127.0.0.1:%s/v1" % port_file.read_text().strip()
            with open(output / "codex.stdout", "wb") as out, open(output / "codex.stderr", "wb") as err:
                subprocess.run([codex, "exec", "--skip-git-repo-check", "--sandbox", "danger-full-access",
                                "-c", 'model_providers.mock.base_url="%s"' % base_url,
                                "Run the tests, then list the files."],
                               cwd=work, env=environment, stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                               timeout=STEP_TIMEOUT_SECONDS, check=True)
            steps.done("turn finished")
            # The last hook has posted its reaction; the program logs it once its main loop gets to it.
            wait_for(lambda: program_wrote(b"Codex reaction hook=Stop ", output), "the Stop reaction")
            steps.done("Stop reaction logged")
        finally:
            model.kill()
            model.wait()
    finally:
        bonkly.send_signal(signal.SIGTERM)
        try:
            bonkly.wait(STEP_TIMEOUT_SECONDS)
        except subprocess.TimeoutExpired:
            bonkly.kill()
            bonkly.wait()
    steps.done("done")


if __name__ == "__main__":
    main()
