// The SARIF logs of compile --check, --test and --diff
// (--diagnostics-format=sarif), read by a real SARIF consumer: the SARIF
// Multitool's validate (npm's @microsoft/sarif-multitool), which checks a
// log against the SARIF 2.1.0 schema and its own rules. It exits 0
// whatever it finds, so its own log is read: any error or warning in it
// fails the test. Exits 77 when the Multitool is not installed.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const require = createRequire(import.meta.url);
let multitool;
try {
  multitool = require('@microsoft/sarif-multitool');
} catch {
  console.log('@microsoft/sarif-multitool is not installed: npm ci in this folder');
  process.exit(77);
}

const program = resolve(process.argv[2]);
const failures = [];
function expect(condition, what) {
  if (!condition) failures.push(what);
}

// Validates the log `log` of the folder, noting each finding of the
// Multitool's as a failure.
function validate(log) {
  const output = `${log}.validation`;
  // Without ICU the Multitool would not start; its checks need none.
  const run = spawnSync(multitool, ['validate', '--output', output, log], {
    cwd: folder,
    encoding: 'utf8',
    env: { ...process.env, DOTNET_SYSTEM_GLOBALIZATION_INVARIANT: '1', DOTNET_CLI_TELEMETRY_OPTOUT: '1' },
  });
  if (run.error) throw run.error;
  expect(run.status === 0, `the Multitool exits ${run.status}:\n${run.stdout}${run.stderr}`);
  const found = failures.length;
  const validation = JSON.parse(readFileSync(join(folder, output), 'utf8').replace(/^\uFEFF/, ''));
  for (const validated of validation.runs) {
    // A result without a level is a warning.
    for (const result of validated.results ?? []) {
      if ((result.level ?? 'warning') !== 'note' && (result.level ?? 'warning') !== 'none') {
        failures.push(`${log}: ${result.ruleId}: ${JSON.stringify(result.message)}`);
      }
    }
    for (const invocation of validated.invocations ?? []) {
      expect(invocation.executionSuccessful, 'the Multitool did not finish its run');
      for (const notification of [...(invocation.toolExecutionNotifications ?? []),
                                  ...(invocation.toolConfigurationNotifications ?? [])]) {
        if (notification.level === 'error') failures.push(JSON.stringify(notification.message));
      }
    }
  }
  // Its own words for what its log names by rule.
  if (failures.length > found) failures.push(run.stdout);
}

// Errors with and without a fix, every warning, a byte above 127 in a
// message, names that a URI must encode, a rooted name, a file that cannot
// be read: each part of the log the check can write.
const folder = mkdtempSync(join(tmpdir(), 'sarif-validate-'));
try {
  mkdirSync(join(folder, 'dict'));
  writeFileSync(
    join(folder, 'my words#1.exc'),
    Buffer.from(
      '\xEF\xBB\xBF(A)NODE=AE\r\n(EIGHT)=EY TA\r\n(A)B=C\r\n(X)=OWTA\r\n(A)NODE=AE\r\n' +
        '(O)=OW\r\n(o)=ow\r\n(\xE9)=AE\r\n(\xE9)=EY\r\n(A)B AE\r\n  ;not a comment\r\n',
      'latin1'));
  writeFileSync(join(folder, 'dict', 'caf\xE9.exc'), Buffer.from('(A)B=TA\r\n(A)B=T A\r\n', 'latin1'));
  const check = spawnSync(
    program,
    ['--check', '--diagnostics-format=sarif', 'my words#1.exc', join(folder, 'dict', 'caf\xE9.exc'),
     'missing.exc'],
    { cwd: folder, encoding: 'utf8' });
  if (check.error) throw check.error;
  expect(check.status === 2, `compile --check exits ${check.status}, not 2`);
  expect(check.stderr === '', `compile --check writes to standard error: ${check.stderr}`);
  writeFileSync(join(folder, 'check.sarif'), check.stdout);

  // The log holds what the Multitool is to judge.
  const results = JSON.parse(check.stdout).runs[0].results;
  expect(results.some((r) => r.level === 'error' && r.fixes), 'no error with a fix');
  expect(results.some((r) => r.level === 'error' && !r.fixes), 'no error without a fix');
  for (const code of ['duplicate-rule', 'conflicting-rule', 'byte-order-mark']) {
    expect(results.some((r) => r.level === 'warning' && r.ruleId === code), `no ${code} warning`);
  }

  validate('check.sarif');

  // A test's failures, their notes in another file, a warning and a file
  // that cannot be read.
  writeFileSync(join(folder, 'held.exc'), '(ASTHMA)=AE Z M AX\r\n(NAUSEA)=N AO Z IY AX\r\n(NAUSEA)=N AO\r\n');
  writeFileSync(join(folder, 'held.ext'),
                '(asthma)=ae z m ax\r\n(NAUSEA)=N AO SH AX\r\n(SEPSIS)=S\r\n(X)=TA\r\n');
  const test = spawnSync(program, ['--test', '--diagnostics-format=sarif', 'held.ext', 'held.exc', 'gone.exs'],
                         { cwd: folder, encoding: 'utf8' });
  if (test.error) throw test.error;
  expect(test.status === 2, `compile --test exits ${test.status}, not 2`);
  writeFileSync(join(folder, 'test.sarif'), test.stdout);
  validate('test.sarif');

  // Every kind of change, each a note at its place: in a source, and in an
  // object file, which has no lines.
  writeFileSync(join(folder, 'old.exc'), '(A)=AE\r\n(B)=B\r\n(C)=K\r\n(D)=D\r\n');
  writeFileSync(join(folder, 'new.exa'),
                Buffer.from('\r\x1e\x01L\x00(C)eK;\r(A)ey;\r(B)eB;\r(X)eKS;\r\x1c\x00\x01U\x00', 'latin1'));
  const diff = spawnSync(program, ['--diff', '--diagnostics-format=sarif', 'old.exc', 'new.exa'],
                         { cwd: folder, encoding: 'utf8' });
  if (diff.error) throw diff.error;
  expect(diff.status === 1, `compile --diff exits ${diff.status}, not 1`);
  writeFileSync(join(folder, 'diff.sarif'), diff.stdout);
  const kinds = JSON.parse(diff.stdout).runs[0].results.map((r) => r.ruleId).sort();
  expect(JSON.stringify(kinds) === JSON.stringify(['added', 'moved', 'removed']),
         `the diff log holds ${kinds}`);
  validate('diff.sarif');
} finally {
  rmSync(folder, { recursive: true, force: true });
}

if (failures.length > 0) {
  console.log(failures.join('\n'));
  process.exit(1);
}
