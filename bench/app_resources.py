#!/usr/bin/env python3
"""The built program's start-up time, resident memory after start-up and idle CPU, run under the offscreen
platform in a temporary HOME with the reaction server enabled; then resident memory around 1,000 and 2,000
slap reactions that really play (sound on a null sink, the four effects, the action, an uploaded analytics
event each), measured by bench/reaction_memory_host: the real engine in one process, with a virtual clock
moved past the cooldown before each slap so the run takes about a minute, and the reactions counted from the
controller's own log lines.
Usage: bench/app_resources.py [build folder]"""
import os
import select
import signal
import subprocess
import sys
import tempfile
import time

LISTENING = b"[Bonkly] Codex reaction server listening on 127.0.0.1:47777\n"


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def wait_for(process, needle, timeout):
    seen = b""
    deadline = time.monotonic() + timeout
    while needle not in seen:
        remaining = deadline - time.monotonic()
        if remaining <= 0 or process.poll() is not None:
            raise RuntimeError("program did not start: " + seen.decode(errors="replace"))
        if select.select([process.stderr], [], [], remaining)[0]:
            seen += os.read(process.stderr.fileno(), 65536)
    return seen


def drain(process):
    while select.select([process.stderr], [], [], 0)[0]:
        if not os.read(process.stderr.fileno(), 65536):
            break


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    home = tempfile.mkdtemp(prefix="bonkly-bench-")
    os.makedirs(os.path.join(home, ".config", "Bonkly"))
    with open(os.path.join(home, ".config", "Bonkly", "Bonkly.ini"), "w") as ini:
        ini.write("[General]\ncodexReactionsEnabled=true\n")
    environment = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                       XDG_DATA_HOME=os.path.join(home, ".local", "share"), QT_QPA_PLATFORM="offscreen")
    started = time.monotonic()
    process = subprocess.Popen([os.path.join(build, "src", "app", "bonkly")], env=environment,
                               stderr=subprocess.PIPE, stdout=subprocess.DEVNULL)
    try:
        wait_for(process, LISTENING, 60)
        startup = time.monotonic() - started
        time.sleep(2)
        drain(process)
        after_start = resident_kib(process.pid)
        before = cpu_seconds(process.pid)
        time.sleep(10)
        idle = (cpu_seconds(process.pid) - before) / 10
        print(f"start-up to the reaction server listening (menu built): {startup * 1000:.0f} ms")
        print(f"resident memory after start-up: {after_start / 1024:.1f} MiB")
        print(f"idle CPU over 10 s: {idle * 100:.2f} % of one core")
    finally:
        process.send_signal(signal.SIGTERM)
        process.wait(timeout=60)
    print("played slap reactions, in one process (\"in use\": after handing freed heap back to the system):")
    sys.stdout.flush()
    subprocess.run([os.path.join(build, "bench", "reaction_memory_host")], check=True, stderr=subprocess.DEVNULL)


if __name__ == "__main__":
    main()
