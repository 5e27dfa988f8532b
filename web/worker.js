// The game's own thread: fetches the module and runs it until it ends. Keys come through the
// shared channel, output goes back to the page as messages.
import { runProgram } from './wasi_host.js';

onmessage = async ({ data: { args, env, keys } }) => {
  try {
    const module = await WebAssembly.compileStreaming(fetch('x7bomber.wasm'));
    const status = runProgram(module, {
      args,
      env,
      keys,
      output: (bytes) => postMessage({ type: 'output', bytes }, [bytes.buffer]),
      waiting: (taken) => postMessage({ type: 'waiting', taken }),
    });
    postMessage({ type: 'exit', status });
  } catch (error) {
    postMessage({ type: 'failed', message: String(error) });
  }
};
