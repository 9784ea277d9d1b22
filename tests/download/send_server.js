// A static file server made with npm's `send` module, for the real-server rows.
// node send_server.js MODULES ROOT PORT-FILE LOG: listens on a free loopback
// port, writes the port to PORT-FILE once it listens, and appends one line
// per request to LOG: the method, the path and the Range header.
"use strict";
const fs = require("fs");
const http = require("http");
const path = require("path");

const [modules, root, portFile, log] = process.argv.slice(2);
const send = require(path.join(modules, "send"));

const server = http.createServer((req, res) => {
  fs.appendFileSync(log, `${req.method} ${req.url} ${req.headers.range || "-"}\n`);
  const pathname = decodeURIComponent(new URL(req.url, "http://localhost").pathname);
  send(req, pathname, { root }).pipe(res);
});
server.listen(0, "127.0.0.1", () => {
  fs.writeFileSync(portFile + ".tmp", String(server.address().port));
  fs.renameSync(portFile + ".tmp", portFile);
});
