// Drives `quorvane-cli mcp` with the protocol's own client, then with raw
// lines a client would never send. Usage: node mcp_client.mjs <quorvane-cli> <scratch folder>
// Exit 77 (skipped) when the client library is not installed.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdirSync, existsSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";

const [cli, scratch] = process.argv.slice(2);

let sdk;
try {
  sdk = {
    ...(await import("@modelcontextprotocol/sdk/client/index.js")),
    ...(await import("@modelcontextprotocol/sdk/client/stdio.js")),
    ...(await import("@modelcontextprotocol/sdk/types.js")),
  };
} catch {
  console.log("the MCP client library is not installed (scripts/setup installs it); skipped");
  process.exit(77);
}

function textOf(result) {
  assert.equal(result.content.length, 1);
  assert.equal(result.content[0].type, "text");
  return result.content[0].text;
}

async function throughTheClient() {
  const transportErrors = [];
  const transport = new sdk.StdioClientTransport({ command: cli, args: ["mcp"], env: process.env, stderr: "ignore" });
  // A line on standard output that is not JSON ends up here.
  transport.onerror = (error) => transportErrors.push(error);
  const client = new sdk.Client({ name: "quorvane-test", version: "1.0.0" });
  await client.connect(transport);

  assert.deepEqual(client.getServerVersion(), { name: "quorvane", title: "Quorvane", version: "1.0.1" });
  const instructions = client.getInstructions();
  assert.equal(instructions.split("\n").length, 9);
  assert.ok(instructions.startsWith("Quorvane is a parametric mechanical CAD program"));

  const { tools } = await client.listTools();
  assert.equal(tools.length, 22);
  assert.equal(tools[0].name, "design_info");
  assert.deepEqual(tools[20].inputSchema, { type: "object", properties: {} });

  const info = JSON.parse(textOf(await client.callTool({ name: "design_info", arguments: {} })));
  assert.equal(info.name, "Design");
  assert.equal(info.file, null);
  assert.equal(info.unsaved_changes, false);
  assert.equal(info.components, 1);
  assert.equal(info.can_undo, false);

  assert.ok(textOf(await client.callTool({ name: "new_design", arguments: {} })).startsWith("A new design.\n"));

  mkdirSync(scratch, { recursive: true });
  const file = path.join(scratch, "client.kxdesign");
  assert.equal(textOf(await client.callTool({ name: "save_design", arguments: { path: file } })), "Saved " + file);
  assert.ok(existsSync(file));
  const opened = textOf(await client.callTool({ name: "open_design", arguments: { path: file } }));
  assert.ok(opened.startsWith("Opened " + file + "\n"));

  const undo = await client.callTool({ name: "undo", arguments: {} });
  assert.equal(undo.isError, true);
  assert.equal(textOf(undo), "There is nothing to undo.");
  const unknown = await client.callTool({ name: "Design_Info", arguments: {} });
  assert.equal(unknown.isError, true);
  assert.equal(textOf(unknown), 'There is no tool "Design_Info".');
  const nul = await client.callTool({ name: "open_design", arguments: { path: "a\u0000b" } });
  assert.equal(textOf(nul), '"path" cannot hold a NUL character.');

  assert.deepEqual(await client.ping(), {});
  await assert.rejects(client.listResources(), (error) => error instanceof sdk.McpError && error.code === -32601);

  await client.close();
  assert.deepEqual(transportErrors, []);
}

// Each line in, the answer lines out, in order.
function rawExchange(lines) {
  return new Promise((resolve, reject) => {
    const child = spawn(cli, ["mcp"], { stdio: ["pipe", "pipe", "ignore"] });
    let out = "";
    child.stdout.on("data", (chunk) => (out += chunk));
    child.on("error", reject);
    child.on("close", (code) => resolve({ code, lines: out.split("\n").filter((l) => l !== "") }));
    child.stdin.end(lines.join("\n") + "\n");
  });
}

async function hostileLines() {
  const parseError = '{"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}}';
  const cases = [
    ["{bad", parseError],
    ['{"jsonrpc":"2.0","id":0,"method":"ping"}', '{"jsonrpc":"2.0","id":0,"result":{}}'],
    ['{"id":null,"method":"ping"}', '{"jsonrpc":"2.0","id":null,"result":{}}'],
    ['{"id":"a","method":"resources/list"}',
     '{"jsonrpc":"2.0","id":"a","error":{"code":-32601,"message":"Method not found: resources/list"}}'],
    ['{"id":{"x":1},"method":"ping"}', '{"jsonrpc":"2.0","id":{"x":1},"result":{}}'],
    ['{"id":1e400,"method":"ping"}', parseError],
    ['{"method":"notifications/whatever"}', null],
    ['{"method":"ping"}', null],
    ["{}", null],
    ['{"id":1}', '{"jsonrpc":"2.0","id":1,"error":{"code":-32600,"message":"Invalid request"}}'],
    ['{"id":2,"method":"tools/call","params":[1]}',
     '{"jsonrpc":"2.0","id":2,"result":{"content":[{"type":"text","text":"There is no tool \\"\\"."}],"isError":true}}'],
    ['{"id":3,"method":"tools/call","params":{"name":"open_design","arguments":{"path":"a\\u0000b"}}}',
     '{"jsonrpc":"2.0","id":3,"result":{"content":[{"type":"text","text":"\\"path\\" cannot hold a NUL character."}],"isError":true}}'],
    ["[".repeat(100000) + "]".repeat(100000), parseError],
    ["[1]", parseError],
    ["{} x", parseError],
  ];
  const { code, lines } = await rawExchange(cases.map(([line]) => line));
  assert.equal(code, 0);
  assert.deepEqual(lines, cases.map(([, answer]) => answer).filter((a) => a !== null));
}

// A closed cube of 12 facets as ASCII STL.
function cubeStl() {
  const v = [[0, 0, 0], [10, 0, 0], [10, 10, 0], [0, 10, 0], [0, 0, 10], [10, 0, 10], [10, 10, 10], [0, 10, 10]];
  const faces = [[0, 2, 1], [0, 3, 2], [0, 1, 5], [0, 5, 4], [1, 2, 6], [1, 6, 5],
                 [2, 3, 7], [2, 7, 6], [3, 0, 4], [3, 4, 7], [4, 5, 6], [4, 6, 7]];
  const facet = (f) => " facet normal 0 0 0\n  outer loop\n" +
    f.map((i) => `   vertex ${v[i].join(" ")}\n`).join("") + "  endloop\n endfacet\n";
  return "solid cube\n" + faces.map(facet).join("") + "endsolid cube\n";
}

// Exchange files, Python and pictures, in a folder of their own that is also
// the server's working folder.
async function exchangeThroughTheClient() {
  const folder = path.join(scratch, "exchange");
  mkdirSync(folder, { recursive: true });
  const transportErrors = [];
  const transport = new sdk.StdioClientTransport({
    command: cli, args: ["mcp"], env: process.env, stderr: "ignore", cwd: folder });
  transport.onerror = (error) => transportErrors.push(error);
  const client = new sdk.Client({ name: "quorvane-test", version: "1.0.0" });
  await client.connect(transport);
  const call = (name, args) => client.callTool({ name, arguments: args });

  const cube = path.join(folder, "cube.stl");
  writeFileSync(cube, cubeStl());
  const imported = textOf(await call("import_stl", { path: cube }));
  assert.ok(imported.startsWith("Imported " + cube + " as a new design (12 triangles, a solid)\n"), imported);
  assert.equal(JSON.parse(textOf(await call("design_info", {}))).file, null);

  assert.equal(textOf(await call("export_design", { path: "cube.step" })), "Wrote cube.step (1 body)");
  assert.equal(textOf(await call("export_design", { path: "cube.stl" })), "Wrote cube.stl (12 triangles)");
  assert.equal(textOf(await call("export_design", { path: "cube.png" })), "Wrote cube.png");
  assert.deepEqual([...readFileSync(path.join(folder, "cube.png")).subarray(0, 4)], [0x89, 0x50, 0x4e, 0x47]);
  const step = textOf(await call("import_step", { path: "cube.step", as_new: false }));
  assert.ok(step.startsWith('Imported cube.step into the design as "cube" (1 body, 1 component)\n'), step);

  assert.equal(textOf(await call("run_python", { code: "print('hi')" })), "hi\n");
  const edit = await call("run_python", { code: "import quorvane as q\nq.design().add_feature('work_plane', 'W')" });
  // A work plane with no plane to offset from is added, in error.
  assert.equal(edit.isError, undefined);
  assert.equal(edit.content.length, 2);
  assert.equal(edit.content[0].text, "(no output)");
  assert.ok(edit.content[1].text.startsWith('Features in error: [\n  {\n    "feature": "W",'), edit.content[1].text);
  assert.equal(textOf(await call("undo", {})), "Undone: Add Work plane");
  assert.equal(JSON.parse(textOf(await call("design_info", {}))).features, 0);

  const image = await call("render_image", {});
  assert.equal(image.content.length, 1);
  assert.equal(image.content[0].type, "image");
  assert.equal(image.content[0].mimeType, "image/png");
  const png = Buffer.from(image.content[0].data, "base64");
  assert.equal(png.subarray(1, 4).toString("latin1"), "PNG");
  assert.equal(png.subarray(12, 16).toString("latin1"), "IHDR");
  assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [1200, 800]);

  // What a hostile or careless client might send.
  const input = await call("run_python", { code: "input()" });
  assert.equal(input.isError, true);
  assert.ok(input.content[0].text.startsWith("EOFError"), input.content[0].text);
  assert.equal(textOf(await call("run_python", { code: "import os\nos.write(1, b'not a protocol line\\n')" })),
               "(no output)");
  assert.equal(textOf(await call("run_python", { code: "import os\nos.chdir('/')" })), "(no output)");
  assert.equal(textOf(await call("run_python", { code: "import os\nprint(os.getcwd())" })), folder + "\n");
  const flag = await call("export_design", { path: "cube.stl", per_component: "yes" });
  assert.equal(flag.isError, true);
  assert.ok(textOf(flag).startsWith("The server failed unexpectedly: "), textOf(flag));
  assert.equal(textOf(await call("render_image", { width: 4294967360 })), '"width" must be a whole number.');
  assert.equal(textOf(await call("export_design", { path: "a\u0000.stl" })), '"path" cannot hold a NUL character.');
  assert.equal(textOf(await call("render_image", { width: 64, height: 64, save_to: "a\u0000.png" })),
               '"save_to" cannot hold a NUL character.');

  await client.close();
  assert.deepEqual(transportErrors, []);
}

await throughTheClient();
await exchangeThroughTheClient();
await hostileLines();
console.log("mcp client: all checks held");
