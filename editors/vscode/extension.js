'use strict';
// Starts the exception compiler's language server, `compile --lsp`, for
// exception sources. Highlighting, comments, brackets and the byte-exact
// file defaults are declared in package.json and need no code.
const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');

let client;

async function start() {
  const config = vscode.workspace.getConfiguration('syllabraCompile');
  if (!config.get('languageServer', true)) return;
  const server = { command: config.get('path') || 'compile', args: ['--lsp'] };
  client = new LanguageClient('syllabraCompile', 'K7300/SYLLABRA exception compiler', server, {
    documentSelector: [{ language: 'exc' }],
  });
  try {
    await client.start();
  } catch (error) {
    vscode.window.showErrorMessage(
      `The exception compiler's language server (${server.command} --lsp) did not start: ${error.message}`);
  }
}

async function stop() {
  if (!client) return;
  const running = client;
  client = undefined;
  await running.stop();
}

function activate(context) {
  context.subscriptions.push(vscode.workspace.onDidChangeConfiguration(async (event) => {
    if (!event.affectsConfiguration('syllabraCompile')) return;
    await stop();
    await start();
  }));
  return start();
}

function deactivate() {
  return stop();
}

module.exports = { activate, deactivate };
