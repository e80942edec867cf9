#pragma once

// Stand-ins for the AI assistants the AI tools section connects.

namespace settingstest {

// Claude Code as the app uses it, keeping its servers in ~/.claude.json beside the
// rest of its settings: "mcp add --scope user", "mcp get", "mcp remove --scope user"
// and "mcp list" in the forms of the real one.
inline const char* const claudeStandIn = R"PY(#!/usr/bin/python3
import json, os, sys
path = os.path.expanduser("~/.claude.json")
try:
    with open(path, encoding="utf-8") as f:
        config = json.load(f)
except FileNotFoundError:
    config = {}
servers = config.setdefault("mcpServers", {})
def save():
    with open(path, "w", encoding="utf-8") as f:
        json.dump(config, f, indent=2, ensure_ascii=False)
a = sys.argv[1:]
if a[:4] == ["mcp", "add", "--scope", "user"] and len(a) >= 7 and a[5] == "--":
    if a[4] in servers:
        sys.exit("MCP server %s already exists in user config" % a[4])
    servers[a[4]] = {"type": "stdio", "command": a[6], "args": a[7:], "env": {}}
    save()
    print("Added stdio MCP server %s to user config" % a[4])
elif a[:2] == ["mcp", "get"] and a[2] in servers:
    s = servers[a[2]]
    print("%s:\n  Scope: User config\n  Status: Connected\n  Type: stdio\n  Command: %s\n  Args: %s"
          % (a[2], s.get("command", ""), " ".join(s.get("args", []))))
elif a[:4] == ["mcp", "remove", "--scope", "user"] and a[4] in servers:
    del servers[a[4]]
    save()
elif a[:2] == ["mcp", "list"]:
    for name, s in servers.items():
        print("%s: %s %s - Connected" % (name, s.get("command", s.get("url", "")), " ".join(s.get("args", []))))
else:
    sys.exit("unknown or missing: %s" % " ".join(a))
)PY";

}  // namespace settingstest
