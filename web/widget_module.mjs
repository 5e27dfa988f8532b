// The terminal widget's ES module (xterm.mjs) as an expression whose value is its exports:
// a strict function, called bare, that runs the module's code and returns them, so that its
// code runs as in a module. A page opened from disk cannot import a module from a file, so
// the single file and the benchmark's bare page run the widget's module in a script of their
// own this way; the folder's page imports the same file. The module imports nothing and ends
// in one export list (`export{Dl as Terminal};`); anything else stops the build.
export function widgetModule(text) {
  const code = text.replace(/\n\/\/# sourceMappingURL=\S+\s*$/, '\n');
  const list = /export\s*\{([^}]*)\};?\s*$/.exec(code);
  if (list === null) throw new Error('xterm.mjs does not end in an export list');
  const body = code.slice(0, list.index);
  if (/\bimport\b|\bexport\b/.test(body)) {
    throw new Error('xterm.mjs has an import or export this bundler does not know');
  }
  const names = list[1].split(',').map((entry) => {
    const [local, exported = local] = entry.trim().split(/\s+as\s+/);
    return `${exported}: ${local}`;
  });
  return `(function () {\n'use strict';\n${body}\nreturn { ${names.join(', ')} };\n})()`;
}
