// eslint's rules for the web edition: the recommended set, with the globals of where each
// file runs. The page's modules run in the browser; the WASI host in the browser and under
// Node.js's tests; every .mjs (the build, the server, the tests, the benchmark) under
// Node.js, and the tests and the benchmark also hand functions to the browser to run in
// the page (page.evaluate).
import js from '@eslint/js';
import globals from 'globals';

export default [
  { ignores: ['node_modules/'] },
  js.configs.recommended,
  {
    linterOptions: { reportUnusedDisableDirectives: 'error' },
    rules: {
      // `const { left, ...kept } = object` names `left` to leave it out of `kept`.
      'no-unused-vars': ['error', { ignoreRestSiblings: true }],
    },
  },
  {
    files: [
      'page.js',
      'controls.js',
      'game.js',
      'game_keeping.js',
      'game_session.js',
      'mission_history.js',
      'mission_map.js',
      'reader_view.js',
      'shared_links.js',
      'storage.js',
      'terminal_view.js',
    ],
    languageOptions: { globals: globals.browser },
  },
  {
    files: ['wasi_host.js', 'formats.js'],
    languageOptions: { globals: globals['shared-node-browser'] },
  },
  {
    files: ['eslint.config.js', '**/*.mjs'],
    languageOptions: { globals: globals.node },
  },
  {
    files: ['*.test.mjs', 'test_support.mjs', 'key_bench.mjs'],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
];
