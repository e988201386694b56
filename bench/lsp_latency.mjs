// Latency of compile --lsp, in the manner of quick-lint-js's LSP
// benchmarks: a document of 2001 rules (32 KB) is opened, then changed one
// character at a time (incremental), waiting each time for the diagnostics
// of that version; and documents are opened, waited for and closed. Prints
// the median and the 99th percentile of each. Measured, never asserted.
//
//   node bench/lsp_latency.mjs build/bench/src/compile [CHANGES]
import { spawn } from 'node:child_process';

const program = process.argv[2];
const changes = Number(process.argv[3] ?? 2000);

const server = spawn(program, ['--lsp'], { stdio: ['pipe', 'pipe', 'inherit'] });
let buffer = Buffer.alloc(0);
const waiting = [];
server.stdout.on('data', (chunk) => {
  buffer = Buffer.concat([buffer, chunk]);
  for (;;) {
    const end = buffer.indexOf('\r\n\r\n');
    if (end < 0) return;
    const length = Number(/Content-Length: (\d+)/i.exec(buffer.subarray(0, end).toString())[1]);
    if (buffer.length < end + 4 + length) return;
    const message = JSON.parse(buffer.subarray(end + 4, end + 4 + length).toString('utf8'));
    buffer = buffer.subarray(end + 4 + length);
    for (let i = 0; i < waiting.length; ++i) {
      if (waiting[i].match(message)) {
        waiting.splice(i, 1)[0].resolve(message);
        break;
      }
    }
  }
});
function send(message) {
  const body = Buffer.from(JSON.stringify({ jsonrpc: '2.0', ...message }), 'utf8');
  server.stdin.write(`Content-Length: ${body.length}\r\n\r\n`);
  server.stdin.write(body);
}
function until(match) {
  return new Promise((resolve) => waiting.push({ match, resolve }));
}
function published(uri, version) {
  return (m) => m.method === 'textDocument/publishDiagnostics' && m.params.uri === uri &&
    (version === undefined || m.params.version === version);
}

const rules = [];
for (let i = 0; i < 2001; ++i) rules.push(`(A)N${i}=AE N OW D`);
const text = rules.join('\r\n') + '\r\n';

function percentiles(samples) {
  samples.sort((a, b) => a - b);
  const at = (p) => samples[Math.min(samples.length - 1, Math.floor(p * samples.length))];
  return `median ${at(0.5).toFixed(3)} ms, 99th percentile ${at(0.99).toFixed(3)} ms`;
}

send({ id: 1, method: 'initialize', params: { capabilities: {} } });
await until((m) => m.id === 1);
send({ method: 'initialized', params: {} });

const uri = 'file:///bench.exc';
send({ method: 'textDocument/didOpen', params: { textDocument: { uri, languageId: 'exc', version: 1, text } } });
await until(published(uri, 1));

const changeTimes = [];
for (let version = 2; version < changes + 2; ++version) {
  const line = version % 2001;
  const started = process.hrtime.bigint();
  send({
    method: 'textDocument/didChange',
    params: {
      textDocument: { uri, version },
      contentChanges: [{ range: { start: { line, character: 9 }, end: { line, character: 10 } }, text: version % 2 ? 'N' : 'M' }],
    },
  });
  await until(published(uri, version));
  changeTimes.push(Number(process.hrtime.bigint() - started) / 1e6);
}

const openTimes = [];
for (let i = 0; i < 200; ++i) {
  const other = `file:///open${i}.exc`;
  const started = process.hrtime.bigint();
  send({ method: 'textDocument/didOpen', params: { textDocument: { uri: other, languageId: 'exc', version: 1, text } } });
  await until(published(other, 1));
  openTimes.push(Number(process.hrtime.bigint() - started) / 1e6);
  send({ method: 'textDocument/didClose', params: { textDocument: { uri: other } } });
  await until(published(other));
}

console.log(`change-wait on 2001 rules, ${text.length} bytes: ${percentiles(changeTimes)}`);
console.log(`open-wait-close: ${percentiles(openTimes)}`);
send({ id: 2, method: 'shutdown' });
await until((m) => m.id === 2);
send({ method: 'exit' });
server.stdin.end();
