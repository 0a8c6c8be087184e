-- What the hook script posts, for wrk.
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/json"
wrk.body = '{"event": "PostToolUse", "variant": "testsFailed", "level": 2, "hook": "PostToolUse", ' ..
           '"toolName": "Bash", "summary": "npm test"}'
