// Runs a WASI command-line module under Node.js's own WASI, on this process's standard
// streams: node --no-warnings wasi_run.mjs MODULE.wasm [ARG...]
// The module sees whatever those streams are (pipes, files, a terminal), as a native
// program would; the exit status is the program's.
import fs from 'node:fs';
import { WASI } from 'node:wasi';

const [file, ...args] = process.argv.slice(2);
if (!file) {
  console.error('usage: node --no-warnings wasi_run.mjs MODULE.wasm [ARG...]');
  process.exit(2);
}
const wasi = new WASI({
  version: 'preview1',
  args: ['x7bomber', ...args],
  env: {},
  returnOnExit: true,
});
const module = await WebAssembly.compile(fs.readFileSync(file));
const instance = await WebAssembly.instantiate(module, wasi.getImportObject());
process.exitCode = wasi.start(instance);
