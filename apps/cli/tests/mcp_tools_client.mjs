// Drives the finding, measuring, command and parameter tools of
// `quorvane-cli mcp` with the protocol's own client, on designs written by
// the fixture generator, then with raw lines a client would not send.
// Usage: node mcp_tools_client.mjs <quorvane-cli> <fixture writer> <scratch folder>
// Exit 77 (skipped) when the client library is not installed.
import assert from "node:assert/strict";
import { spawn, execFileSync } from "node:child_process";
import path from "node:path";

const [cli, writer, scratch] = process.argv.slice(2);

let sdk;
try {
  sdk = {
    ...(await import("@modelcontextprotocol/sdk/client/index.js")),
    ...(await import("@modelcontextprotocol/sdk/client/stdio.js")),
  };
} catch {
  console.log("the MCP client library is not installed (scripts/setup installs it); skipped");
  process.exit(77);
}

execFileSync(writer, [scratch]);
const plate = path.join(scratch, "plate.kxdesign");
const inchBlock = path.join(scratch, "block_in.kxdesign");

function textOf(result) {
  assert.equal(result.content.length, 1);
  assert.equal(result.content[0].type, "text");
  return result.content[0].text;
}

async function connected() {
  const transport = new sdk.StdioClientTransport({ command: cli, args: ["mcp"], env: process.env, stderr: "ignore" });
  const client = new sdk.Client({ name: "quorvane-tools-test", version: "1.0.0" });
  await client.connect(transport);
  const call = async (name, args = {}) => {
    const result = await client.callTool({ name, arguments: args });
    assert.notEqual(result.isError, true, `${name} failed: ${textOf(result)}`);
    return textOf(result);
  };
  const refusal = async (name, args) => {
    const result = await client.callTool({ name, arguments: args });
    assert.equal(result.isError, true, `${name} did not refuse`);
    return textOf(result);
  };
  return { client, call, json: async (name, args) => JSON.parse(await call(name, args)), refusal };
}

async function onThePlate() {
  const { client, call, json, refusal } = await connected();
  assert.ok((await call("open_design", { path: plate })).startsWith("Opened "));

  const set = await json("set_parameters", { values: { width: "30 mm", height: 12.5 } });
  assert.deepEqual(set.set.map((s) => [s.name, s.expression]), [["width", "30 mm"], ["height", "12.5 mm"]]);
  assert.ok(set.recomputed.includes("Plate"));
  const listed = await json("list_parameters");
  assert.equal(listed.parameters.find((p) => p.name === "width").expression, "30 mm");
  assert.equal(await call("undo"), "Undone: Set parameters");
  const restored = await json("list_parameters");
  assert.equal(restored.parameters.find((p) => p.name === "width").expression, "20 mm");
  assert.equal(restored.parameters.find((p) => p.name === "height").expression, "10 mm");

  const components = await json("list_components");
  const body = components.components[0].bodies[0];
  assert.equal(body.created_by, "Plate");
  assert.equal(body.volume, 1000);
  assert.equal(body.faces, 6);

  const edges = await json("query_subshapes", { body: body.name, kind: "edge", length: 5, nearest: [20, 10, 2] });
  assert.equal(edges.found.length, 1);
  assert.equal(edges.found[0].handle, "s1");
  const measured = await json("measure", { a: "s1" });
  assert.equal(measured.a.what, "a straight edge");
  assert.equal(measured.a.length, 5);

  assert.ok((await call("run_command", { line: "fillet edges=s1 radius=1" })).startsWith("Made Fillet1 (Fillet), ok\n"));
  const boss = await call("run_command", { line: "extrude profile=Sketch1#0 distance=2 name=Boss" });
  assert.ok(boss.startsWith("Made Boss (Extrude), "));
  assert.equal(await call("undo"), "Undone: Extrude");
  assert.ok((await json("list_features")).features.every((f) => f.name !== "Boss"));

  const mass = await json("mass_properties");
  assert.equal(mass.mass, null);
  assert.equal(mass.bodies, 1);
  assert.equal(await refusal("mass_properties", { component: "Nope" }), 'There is no component "Nope".');

  // Hostile arguments: empty and unknown names, zero directions, signed and
  // overlong region numbers, a line of thousands of words.
  assert.equal(await refusal("query_subshapes", { body: "", kind: "face" }), 'There is no body "".');
  assert.deepEqual((await json("query_subshapes", { body: body.name, kind: "face", normal: [0, 0, 0] })).found, []);
  assert.deepEqual((await json("query_subshapes", { body: body.name, kind: "edge", direction: [0, 0, 0] })).found, []);
  for (const region of ["-1", "-18446744073709551615", "18446744073709551616", "99999999999999999999", "+x"])
    assert.equal(await refusal("run_command", { line: `extrude profile=Sketch1#${region}` }),
                 `"Sketch1#${region}": a region is Sketch#number.`);
  assert.equal(await refusal("set_parameters", { values: { "": 1 } }), 'There is no parameter "".');
  const long = "extrude profile=Sketch1 " + Array.from({ length: 5000 }, (_, i) => `distance=${(i % 9) + 1}`).join(" ");
  assert.ok((await call("run_command", { line: long })).startsWith("Made Extrude1 (Extrude), ok\n"));
  await client.close();
}

async function onTheInchBlock() {
  const { client, call, json, refusal } = await connected();
  await call("open_design", { path: inchBlock });
  assert.equal(await refusal("query_subshapes", { body: "Block", kind: "face", surface: "plane", radius: 1e308 }),
               "radius is a number.");
  const top = await json("query_subshapes", { body: "Block", kind: "face", normal: [0, 0, 1] });
  assert.equal(top.found[0].measured.area, 1);
  assert.deepEqual(top.found[0].measured.point, [0.5, 0.5, 1]);
  const axes = await json("measure", { a: "x", b: "y" });
  assert.equal(axes.distance, 0);
  assert.equal(axes.angle, 90);
  await client.close();
}

// Each line in, the answer lines out, in order.
function rawExchange(lines) {
  return new Promise((resolve, reject) => {
    const child = spawn(cli, ["mcp"], { stdio: ["pipe", "pipe", "ignore"] });
    let out = "";
    child.stdout.on("data", (chunk) => (out += chunk));
    child.on("error", reject);
    child.on("close", (code) => resolve({ code, lines: out.split("\n").filter((l) => l !== "").map(JSON.parse) }));
    child.stdin.end(lines.join("\n") + "\n");
  });
}

// Repeated keys cannot be written as a JavaScript object: the later one counts.
async function repeatedKeys() {
  const call = (id, name, args) =>
    `{"jsonrpc":"2.0","id":${id},"method":"tools/call","params":{"name":"${name}","arguments":${args}}}`;
  const { code, lines } = await rawExchange([
    call(1, "open_design", JSON.stringify({ path: plate })),
    call(2, "set_parameters", '{"values":{"width":"1 mm","width":"7 mm"}}'),
    call(3, "measure", '{"a":"nope","a":"xy"}'),
  ]);
  assert.equal(code, 0);
  assert.equal(lines.length, 3);
  const set = JSON.parse(lines[1].result.content[0].text);
  assert.deepEqual(set.set.map((s) => s.expression), ["7 mm"]);
  assert.equal(JSON.parse(lines[2].result.content[0].text).a.what, "a plane");
}

await onThePlate();
await onTheInchBlock();
await repeatedKeys();
console.log("mcp tools client: all checks held");
