#!/bin/zsh -f
# Run by the coding agent at each hook event: the event name is the only argument, the payload arrives on
# stdin. Whatever happens, nothing is written to stdout and the agent sees success; at most one reaction
# is posted to Bonkly on the loopback interface.
# A signal must never leave the payload file behind: one that arrives while the file is being created is
# acted on once its name is known.
payload_file=
interrupted=0
trap '[[ -n $payload_file ]] && /bin/rm -f -- "$payload_file"' EXIT
trap 'interrupted=1' HUP INT TERM PIPE
payload_file=$(/usr/bin/mktemp /tmp/bonkly-codex-hook.XXXXXX) || exit 0
trap 'exit 0' HUP INT TERM PIPE
(( interrupted )) && exit 0
/bin/cat > "$payload_file"
# The agent waits for every hook, so start-up is kept short: -f reads no zsh start-up files; -I keeps the
# agent's working folder from shadowing the standard library (a json.py there, say) and -S skips the site
# start-up, which loads whatever the machine's .pth files import. Only the standard library is used.
/usr/bin/python3 -I -S - "$payload_file" "$@" <<'BONKLY_HOOK_PROGRAM'
import os
import sys
import time

PORT = @PORT@

# Compiling the program costs a run more than all of its work, and the agent waits for every run, so the
# compiled form is kept in the user's cache folder and used while it matches this text and interpreter.
PROGRAM = r'''
# The JSON parser and writer of the json package without the package itself: importing it (and the regular
# expressions it loads) would cost every hook run more than the rest of the program.
from _json import encode_basestring_ascii, make_encoder, make_scanner


def data_home():
    # The same folder the program resolves for its own data.
    return os.environ.get("XDG_DATA_HOME") or os.path.join(os.path.expanduser("~"), ".local", "share")


APP_SUPPORT = os.path.join(data_home(), "Bonkly", "Codex")
STATE_PATH = os.path.join(APP_SUPPORT, "hook-state.json")

# Enough for any tool output worth classifying; a larger payload is classified by its beginning, so the
# run stays well inside the agent's two-second limit.
MAX_PAYLOAD_BYTES = 4 * 1024 * 1024
# The agent records a command's outcome in its session transcript just before the hook runs.
TRANSCRIPT_TAIL_BYTES = 2 * 1024 * 1024
LOCK_WAIT_SECONDS = 1.0
# For the whole exchange with the server: connecting, sending and reading the reply.
SEND_DEADLINE_SECONDS = 0.35
# Events whose reaction does not depend on the payload.
FIXED_EVENTS = {
    "SessionStart": ("startup", "session started"),
    "UserPromptSubmit": ("prompt", "prompt submitted"),
    "PreCompact": ("compactStart", "context compaction started"),
    "PostCompact": ("compactDone", "context compaction finished"),
}

BUILD_KEYWORDS = ["xcodebuild", "swift build", "npm run build", "pnpm build", "yarn build", "bun run build",
                  "vite build", "next build"]
TEST_KEYWORDS = ["xcodebuild test", "swift test", "npm test", "npm run test", "pnpm test", "yarn test",
                 "bun test", "pytest", "jest", "vitest", " test"]
TIMEOUT_TOKENS = ["timeout", "timed out", "deadline exceeded", "operation timed out"]
PERMISSION_TOKENS = ["permission denied", "operation not permitted", "not authorized", "access denied", "eacces",
                     "eperm"]
NETWORK_TOKENS = ["econnrefused", "enotfound", "network", "timed out", "could not resolve host", "dns",
                  "connection refused", "connection reset", "no route to host"]
SUCCESS_WORDS = ["build succeeded", "test passed", "tests passed", "command succeeded", "success"]
FAILURE_WORDS = ["nonzero", "build failed", "tests failed", "test failed", "error:", "exception", "traceback",
                 "command failed", "compilation failed", "failed with"]
EDIT_WORDS = ["apply_patch", "edit", "write", "patch"]
ERROR_LINE_WORDS = ["error", "failed", "exception", "traceback", "denied", "timeout", "network"]
STOP_VARIANTS = [
    ("gaveUp", ["manual intervention", "gave up", "cannot make progress", "need to stop", "out of options"]),
    ("blocked", ["blocked", "cannot continue", "can't continue", "could not fix", "couldn't fix", "still failing",
                 "unable to fix"]),
    ("needsUser", ["confirm", "choose", "which option", "provide", "need your input", "needs user input",
                   "grant permission", "allow", "approve"]),
    ("success", ["done", "fixed", "implemented", "build succeeded", "tests passed", "successfully", "complete",
                 "completed"]),
]
FAILURE_LEVEL_TWO = ["buildFailed", "testsFailed", "timeout", "permissionDenied", "networkError"]
FAST_COOLDOWN_VARIANTS = ["buildFailed", "testsFailed", "repeatedFailure", "panicDelete"]
JSON_WHITESPACE = " \t\n\r"


class JsonSettings:
    # What the parser asks of the json package's decoder, with its defaults.
    strict = True
    object_hook = None
    object_pairs_hook = None
    parse_float = float
    parse_int = int
    parse_constant = {"NaN": float("nan"), "Infinity": float("inf"), "-Infinity": float("-inf")}.__getitem__
    memo = {}


scan_json = make_scanner(JsonSettings())
# The json package's defaults: ASCII output, ", " between members and ": " after names.
encode_json = make_encoder(None, None, encode_basestring_ascii, None, ": ", ", ", False, False, True)


def json_loads(text):
    # One JSON value with nothing but white space around it; anything else raises.
    start = len(text) - len(text.lstrip(JSON_WHITESPACE))
    value, end = scan_json(text, start)
    if text[end:].strip(JSON_WHITESPACE):
        raise ValueError("extra data")
    return value


def json_dumps(value):
    return "".join(encode_json(value, 0))


def read_payload(path):
    try:
        with open(path, "rb") as handle:
            data = handle.read(MAX_PAYLOAD_BYTES)
        return data.decode("utf-8", errors="ignore")
    except Exception:
        return ""


def load_json(raw):
    if not raw.strip():
        return {}
    try:
        return json_loads(raw)
    except Exception:
        return {}


def walk(value):
    # Iterative, so a deeply nested payload cannot exhaust the interpreter's stack.
    pending = [value]
    while pending:
        item = pending.pop()
        if isinstance(item, dict):
            for name, member in reversed(list(item.items())):
                pending.append(member)
                pending.append(name)
        elif isinstance(item, list):
            pending.extend(reversed(item))
        elif item is not None:
            yield str(item)


def combined_text(payload, raw):
    texts = list(walk(payload))
    if raw:
        texts.append(raw)
    return "\n".join(texts)


def first_value(value, names):
    wanted = [name.lower() for name in names]
    if isinstance(value, dict):
        for name, member in value.items():
            if name.lower() in wanted and member is not None:
                return member
        for member in value.values():
            found = first_value(member, names)
            if found is not None:
                return found
    elif isinstance(value, list):
        for element in value:
            found = first_value(element, names)
            if found is not None:
                return found
    return None


def collapsed(text):
    # Every run of white space as one space, trimmed.
    return " ".join(text.split())


def short(value, limit=160):
    if not value:
        return ""
    return collapsed(str(value))[:limit]


def has_any(text, words):
    return any(word in text for word in words)


def first_integer(text):
    # The first optionally signed run of digits, as a regular expression search for -?[0-9]+ finds it.
    for index, character in enumerate(text):
        if "0" <= character <= "9":
            end = index
            while end < len(text) and "0" <= text[end] <= "9":
                end += 1
            start = index - 1 if index > 0 and text[index - 1] == "-" else index
            return int(text[start:end])
    return None


def tool_name(payload, text):
    name = short(first_value(payload, ["toolName", "tool_name", "tool", "name"]), 60)
    if name:
        return name
    lowered = text.lower()
    if "apply_patch" in lowered:
        return "apply_patch"
    if has_any(lowered, ["bash", "shell", "command"]):
        return "Bash"
    return ""


def command_text(payload, text):
    value = first_value(payload, ["command", "cmd", "argv", "args", "input"])
    if isinstance(value, list):
        return short(" ".join(str(element) for element in value), 240)
    if isinstance(value, dict):
        return short(first_value(value, ["command", "cmd"]) or value, 240)
    command = short(value, 240)
    if command:
        return command
    for line in text.split("\n"):
        lowered = line.lower()
        if has_any(lowered, BUILD_KEYWORDS) or has_any(lowered, TEST_KEYWORDS):
            return short(line, 240)
    return ""


def normalized_command(command):
    return collapsed(command.lower())[:180]


def integer_or_none(value):
    if isinstance(value, bool):
        return int(value)
    if isinstance(value, int):
        return value
    return None


def recorded_exit_code(payload):
    # The agent hands a shell command's output to the hook as plain text; its exit code is in the session
    # transcript, on the completed item whose id is the call's. Only the transcript's tail is read, and
    # only a regular file is opened, so a strange path can neither hold the hook up nor fail it.
    if not isinstance(payload, dict):
        return None
    path = payload.get("transcript_path")
    call = payload.get("tool_use_id")
    if not isinstance(path, str) or not isinstance(call, str) or not call:
        return None
    import stat

    try:
        fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK | os.O_CLOEXEC)
        try:
            status = os.fstat(fd)
            if not stat.S_ISREG(status.st_mode):
                return None
            os.lseek(fd, max(0, status.st_size - TRANSCRIPT_TAIL_BYTES), os.SEEK_SET)
            tail = os.read(fd, TRANSCRIPT_TAIL_BYTES)
        finally:
            os.close(fd)
    except OSError:
        return None
    needle = json_dumps(call).encode("utf-8")
    for line in reversed(tail.split(b"\n")):
        if needle not in line:
            continue
        try:
            record = json_loads(line.decode("utf-8"))
            item = record["payload"]["item"]
        except Exception:
            continue
        if isinstance(item, dict) and item.get("id") == call:
            code = integer_or_none(item.get("exit_code"))
            if code is not None:
                return code
    return None


def exit_code(payload, text):
    value = first_value(payload, ["exitCode", "exit_code", "status", "returnCode", "return_code"])
    code = integer_or_none(value)
    if code is not None:
        return code
    if isinstance(value, str):
        code = first_integer(value)
        if code is not None:
            return code
    code = recorded_exit_code(payload)
    if code is not None:
        return code
    lowered = text.lower()
    if has_any(lowered, ["exit code 0", "exitcode 0", "exit_code 0"]):
        return 0
    for marker in ["exit code ", "exitcode ", "exit_code "]:
        index = lowered.find(marker)
        if index >= 0:
            start = index + len(marker)
            code = first_integer(lowered[start:start + 8])
            if code is not None:
                return code
    return None


def is_success(code, text):
    if code is not None:
        return code == 0
    return has_any(text.lower(), SUCCESS_WORDS)


def is_failure(code, text):
    if code is not None:
        return code != 0
    return has_any(text.lower(), FAILURE_WORDS)


def deletion_count(payload, text):
    count = integer_or_none(first_value(payload, ["deletedLines", "deleted_lines", "removedLines", "removed_lines"]))
    if count is not None:
        return count
    # Lines that begin with one hyphen and then any other character, a line feed included.
    lines = text.split("\n")
    return sum(1 for index, line in enumerate(lines)
               if line.startswith("-") and (line[1:2] not in ("-", "") or (line == "-" and index + 1 < len(lines))))


def is_edit_tool(tool, text):
    return has_any((tool + " " + text).lower(), EDIT_WORDS)


def sha256_hex(data):
    # The interpreter's own SHA-256, loaded only for failures: hashlib would load OpenSSL first, which costs
    # more than the rest of the run.
    try:
        from _sha256 import sha256
    except ImportError:
        from hashlib import sha256
    return sha256(data).hexdigest()


def error_signature(command, text):
    lines = [short(line, 180) for line in text.split("\n") if has_any(line.lower(), ERROR_LINE_WORDS)]
    evidence = "\n".join(lines[:8]) if lines else short(text, 600)
    signed = normalized_command(command) + "|" + evidence
    return sha256_hex(signed.encode("utf-8", errors="surrogatepass"))


def state_lock():
    # Concurrent agent sessions serialise their read-modify-write of the state on the folder; a holder that
    # hangs only costs the wait, after which the run goes on unlocked (writes stay atomic either way).
    import fcntl

    try:
        os.makedirs(APP_SUPPORT, mode=0o700, exist_ok=True)
        fd = os.open(APP_SUPPORT, os.O_RDONLY | os.O_DIRECTORY)
    except OSError:
        return None
    deadline = time.monotonic() + LOCK_WAIT_SECONDS
    while True:
        try:
            fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
            return fd
        except BlockingIOError:
            if time.monotonic() >= deadline:
                return fd
            time.sleep(0.005)
        except OSError:
            return fd


def load_state():
    try:
        with open(STATE_PATH, "r", encoding="utf-8") as handle:
            state = json_loads(handle.read())
    except Exception:
        return {}
    return state if isinstance(state, dict) else {}


def save_state(state):
    # Written beside the state and renamed over it, so a reader never sees half a file.
    temporary = os.path.join(APP_SUPPORT, ".hook-state.%d.tmp" % os.getpid())
    try:
        os.makedirs(APP_SUPPORT, mode=0o700, exist_ok=True)
        fd = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_TRUNC | os.O_NOFOLLOW | os.O_CLOEXEC, 0o600)
        os.fchmod(fd, 0o600)
        with os.fdopen(fd, "w", encoding="utf-8") as handle:
            handle.write(json_dumps(state))
        os.replace(temporary, STATE_PATH)
    except Exception:
        try:
            os.unlink(temporary)
        except OSError:
            pass


def stored_number(state, key):
    value = state.get(key)
    if isinstance(value, bool) or not isinstance(value, (int, float)):
        return 0
    return value


def level_for_variant(variant, repeat_count=0):
    if variant == "panicDelete":
        return 3
    if variant == "repeatedFailure":
        return min(max(repeat_count, 2), 3)
    if variant in FAILURE_LEVEL_TWO:
        return 2
    return 1


def reaction(event, variant, level, tool, summary):
    return {
        "event": event,
        "variant": variant,
        "level": level,
        "hook": event,
        "toolName": short(tool, 60),
        "summary": short(summary, 160),
    }


def classify_stop(message):
    lowered = message.lower()
    for variant, words in STOP_VARIANTS:
        if has_any(lowered, words):
            return variant
    return "idle"


def assistant_message(payload, raw):
    message = short(first_value(payload, ["last_assistant_message", "lastAssistantMessage", "assistant_message",
                                          "message"]), 800)
    return message or short(raw, 800)


def classify_failure(event, tool, command, text, state):
    signature = error_signature(command, text)
    normalized = normalized_command(command)
    repeat_count = 1
    if state.get("lastErrorHash") == signature and state.get("lastNormalizedCommand") == normalized:
        repeat_count = int(stored_number(state, "repeatCount")) + 1
    state["lastNormalizedCommand"] = normalized
    state["lastErrorHash"] = signature
    state["repeatCount"] = repeat_count
    if repeat_count >= 2:
        return reaction(event, "repeatedFailure", level_for_variant("repeatedFailure", repeat_count), tool,
                        command or "same error repeated")
    lowered = text.lower()
    lowered_command = command.lower()
    if has_any(lowered, PERMISSION_TOKENS):
        variant, shown = "permissionDenied", "permission denied"
    elif has_any(lowered, TIMEOUT_TOKENS):
        variant, shown = "timeout", "timed out"
    elif has_any(lowered, NETWORK_TOKENS):
        variant, shown = "networkError", "network error"
    elif has_any(lowered_command, TEST_KEYWORDS):
        variant, shown = "testsFailed", "tests failed"
    elif has_any(lowered_command, BUILD_KEYWORDS):
        variant, shown = "buildFailed", "build failed"
    else:
        variant, shown = "genericFailure", "tool failed"
    return reaction(event, variant, level_for_variant(variant), tool, command or shown)


def classify_post_tool(event, payload, raw, state):
    text = combined_text(payload, raw)
    tool = tool_name(payload, text)
    command = command_text(payload, text)
    if is_edit_tool(tool, text) and deletion_count(payload, text) >= 80:
        return reaction(event, "panicDelete", 3, tool, "large deletion detected")
    code = exit_code(payload, text)
    if is_success(code, text):
        state["repeatCount"] = 0
        state["lastNormalizedCommand"] = normalized_command(command)
        return reaction(event, "success", 1, tool, command or "tool succeeded")
    if not is_failure(code, text):
        return None
    return classify_failure(event, tool, command, text, state)


def classify(event, payload, raw, state):
    # What classification learns is kept in `state`; the caller saves it.
    if event in FIXED_EVENTS:
        variant, summary = FIXED_EVENTS[event]
        return reaction(event, variant, 1, "", summary)
    if event == "PermissionRequest":
        return reaction(event, "permission", 1, tool_name(payload, combined_text(payload, raw)),
                        "permission requested")
    if event == "Stop":
        variant = classify_stop(assistant_message(payload, raw))
        return reaction(event, variant, level_for_variant(variant), "", variant)
    if event == "PreToolUse":
        text = combined_text(payload, raw)
        return reaction(event, "toolStart", 1, tool_name(payload, text), command_text(payload, text) or "tool started")
    if event == "PostToolUse":
        return classify_post_tool(event, payload, raw, state)
    return None


def should_send(item, state):
    # `state` holds what classification stored; the lock keeps other runs from changing the file meanwhile.
    now = time.time()
    key = "lastSent:" + item["event"] + ":" + item["variant"]
    cooldown = 0.75 if item["variant"] in FAST_COOLDOWN_VARIANTS else 1.0
    if now - stored_number(state, key) < cooldown:
        return False
    state[key] = now
    state["lastReactionTimestamp"] = now
    return True


def send(item):
    # A plain HTTP/1.1 request on a socket to the loopback address: no configured proxy can see it (an HTTP
    # client library would honour one), and no library beyond the socket itself is loaded. The limit holds
    # for the whole exchange, so a peer that trickles its reply cannot hold the agent up.
    import _socket

    deadline = time.monotonic() + SEND_DEADLINE_SECONDS
    body = json_dumps(item).encode("utf-8")
    request = ("POST /reaction HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nContent-Type: application/json\r\n"
               "Content-Length: %d\r\nConnection: close\r\n\r\n" % (PORT, len(body))).encode("ascii")
    connection = _socket.socket(_socket.AF_INET, _socket.SOCK_STREAM)
    try:
        connection.settimeout(SEND_DEADLINE_SECONDS)
        connection.connect(("127.0.0.1", PORT))
        connection.settimeout(max(deadline - time.monotonic(), 0.001))
        connection.sendall(request + body)
        while True:
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                break
            connection.settimeout(remaining)
            if not connection.recv(4096):
                break
    except Exception:
        pass
    finally:
        connection.close()


def main():
    event = sys.argv[2] if len(sys.argv) > 2 else ""
    if event in FIXED_EVENTS:
        raw, payload = "", {}
    else:
        raw = read_payload(sys.argv[1]) if len(sys.argv) > 1 else ""
        payload = load_json(raw)
    # Parsing is bounded by the default limit; walking what it accepted needs a little more.
    sys.setrecursionlimit(10000)
    lock = state_lock()
    try:
        state = load_state()
        before = dict(state)
        item = classify(event, payload, raw, state)
        allowed = item is not None and should_send(item, state)
        if state != before:
            save_state(state)
    finally:
        if lock is not None:
            os.close(lock)
    if allowed:
        send(item)
'''


def program_cache_path():
    cache_home = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(cache_home, "Bonkly", "codex-hook-program")


def cached_program(path):
    import marshal

    try:
        fd = os.open(path, os.O_RDONLY | os.O_NOFOLLOW | os.O_CLOEXEC)
    except OSError:
        return None
    with os.fdopen(fd, "rb") as handle:
        # Only a file of the user's own that nobody else may change is run.
        status = os.fstat(handle.fileno())
        if status.st_uid != os.getuid() or status.st_mode & 0o022:
            return None
        try:
            version, text, code = marshal.loads(handle.read())
        except Exception:
            return None
    return code if version == sys.version and text == PROGRAM else None


def store_program(path, code):
    import marshal

    temporary = "%s.%d.tmp" % (path, os.getpid())
    try:
        os.makedirs(os.path.dirname(path), mode=0o700, exist_ok=True)
        fd = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_TRUNC | os.O_NOFOLLOW | os.O_CLOEXEC, 0o600)
        with os.fdopen(fd, "wb") as handle:
            handle.write(marshal.dumps((sys.version, PROGRAM, code)))
        os.replace(temporary, path)
    except Exception:
        try:
            os.unlink(temporary)
        except OSError:
            pass


def compiled_program():
    path = program_cache_path()
    code = cached_program(path)
    if code is None:
        code = compile(PROGRAM, "bonkly-codex-hook", "exec")
        store_program(path, code)
    return code


if __name__ == "__main__":
    try:
        exec(compiled_program())
        main()
    except BaseException:
        pass
    sys.exit(0)
BONKLY_HOOK_PROGRAM
exit_status=$?
exit $exit_status
