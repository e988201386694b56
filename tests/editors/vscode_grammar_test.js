'use strict';
// The TextMate grammar of the VS Code extension against the table of
// sample_classes.txt: the table becomes the scope assertions of a
// vscode-tmgrammar-test case (an assertion line under each line of
// sample.exc), and the tool runs it with the extension's package.json.
//   node vscode_grammar_test.js EXTENSION_DIR
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const extension = path.resolve(process.argv[2]);
const tool = path.join(extension, 'node_modules', '.bin', 'vscode-tmgrammar-test');
if (!fs.existsSync(tool)) {
  console.log(`skipped: vscode-tmgrammar-test is not installed (npm ci in ${extension})`);
  process.exit(77);
}

const scopes = {
  comment: 'comment.line.semicolon.exc',
  pattern: 'variable.other.pattern.exc',
  bracket: 'punctuation.section.bracket.exc',
  separator: 'keyword.operator.separator.exc',
  phoneme: 'keyword.other.phoneme.exc',
  letter: 'constant.character.letter.exc',
  digit: 'constant.numeric.exc',
  punctuation: 'constant.character.punctuation.exc',
  error: 'invalid.illegal.phoneme.exc',
  unclosed: 'invalid.illegal.bracket.exc',
};
const lines = fs.readFileSync(path.join(__dirname, 'sample.exc'), 'latin1').split(/\r\n|\r|\n/);
const assertions = lines.map(() => []);
for (const row of fs.readFileSync(path.join(__dirname, 'sample_classes.txt'), 'latin1').split('\n')) {
  if (row === '' || row.startsWith('#')) continue;
  const [line, column, kind] = row.split(' ');
  const at = Number(column) - 1;
  // Column 0 lies under the comment token itself, so it is asserted with "<-".
  assertions[Number(line) - 1].push(at === 0 ? `; <- ${scopes[kind]}` : `;${' '.repeat(at - 1)}^ ${scopes[kind]}`);
}
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'exc-grammar-'));
const testcase = path.join(work, 'sample.exc');
const text = ['; SYNTAX TEST "source.exc" "sample.exc by sample_classes.txt"'];
lines.forEach((line, i) => text.push(line, ...assertions[i]));
fs.writeFileSync(testcase, text.join('\n'), 'latin1');
try {
  process.stdout.write(execFileSync(tool, ['--compact', testcase], { cwd: extension, encoding: 'utf8' }));
} catch (error) {
  process.stdout.write(error.stdout || '');
  process.stderr.write(error.stderr || String(error));
  process.exitCode = 1;
} finally {
  fs.rmSync(work, { recursive: true, force: true });
}
