'use strict';
// The VS Code extension packaged as a .vsix by @vscode/vsce, and what the
// package holds: the manifest of the language, grammar and byte-keeping
// defaults, every file the manifest names, the language client with its
// dependencies, and none of the tools that only build and test it.
//   node vscode_package_test.js EXTENSION_DIR VERSION
const assert = require('assert/strict');
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const extension = path.resolve(process.argv[2]);
const version = process.argv[3];
const vsce = path.join(extension, 'node_modules', '.bin', 'vsce');
if (!fs.existsSync(vsce)) {
  console.log(`skipped: @vscode/vsce is not installed (npm ci in ${extension})`);
  process.exit(77);
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'exc-vsix-'));
try {
  execFileSync('node', ['--check', path.join(extension, 'extension.js')]);
  const vsix = path.join(work, 'extension.vsix');
  execFileSync(vsce, ['package', '--skip-license', '--allow-missing-repository', '--out', vsix], { cwd: extension, stdio: 'pipe' });
  const files = new Set(execFileSync('unzip', ['-Z1', vsix], { encoding: 'utf8' }).split('\n'));
  const read = (name) => execFileSync('unzip', ['-p', vsix, name], { encoding: 'utf8' });

  const manifest = JSON.parse(read('extension/package.json'));
  assert.equal(manifest.version, version, 'the extension has the program\'s version');
  const vsixmanifest = read('extension.vsixmanifest');
  assert.match(vsixmanifest, new RegExp(`<Identity [^>]*Id="${manifest.name}"[^>]*Version="${version}"`));

  const [language] = manifest.contributes.languages;
  assert.equal(language.id, 'exc');
  assert.deepEqual(language.extensions, ['.exc', '.EXC', '.ext', '.EXT']);
  const [grammar] = manifest.contributes.grammars;
  assert.deepEqual([grammar.language, grammar.scopeName], ['exc', 'source.exc']);
  assert.deepEqual(manifest.contributes.configurationDefaults['[exc]'], {
    'files.encoding': 'iso88591',
    'files.autoGuessEncoding': false,
    'files.eol': '\r\n',
    'files.trimTrailingWhitespace': false,
  });
  for (const named of [manifest.main, language.configuration, grammar.path]) {
    assert.ok(files.has(path.posix.join('extension', named)), `${named} is in the package`);
  }
  JSON.parse(read(path.posix.join('extension', grammar.path)));

  for (const dependency of ['vscode-languageclient', 'vscode-jsonrpc', 'vscode-languageserver-protocol']) {
    assert.ok(files.has(`extension/node_modules/${dependency}/package.json`), `${dependency} is in the package`);
  }
  for (const file of files) {
    assert.doesNotMatch(file, /node_modules\/(@vscode\/vsce|vscode-tmgrammar-test|\.bin)\//, `${file} only builds or tests`);
  }
  console.log(`${path.basename(vsix)}: ${files.size - 1} files, manifest checked`);
} finally {
  fs.rmSync(work, { recursive: true, force: true });
}
