// The mutation run over the page's pure modules (make mutants-web): Stryker changes their code
// one small change at a time, in a copy of web/, and runs their unit tests on each; a change
// that no test notices survives, and is listed with its place and its diff. No score is
// asked for: a survivor is either a case to add or code to remove, or is named as left.
//
// The tests run in the copy, where the tree's sample files are not: X7_FORMATS names them (the
// Makefile gives it).
export default {
  mutate: ['formats.js', 'shared_links.js'],
  testRunner: 'command',
  commandRunner: {
    command: 'node --test formats.test.mjs shared_links.test.mjs',
  },
  coverageAnalysis: 'off',
  reporters: ['clear-text', 'progress'],
  clearTextReporter: { allowColor: false, logTests: false, reportScoreTable: true },
  concurrency: Number(process.env.JOBS ?? 4),
  tempDirName: '../build-mutants/web-sandbox',
  cleanTempDir: 'always',
  timeoutMS: 20000,
  thresholds: { high: 100, low: 0, break: null },
};
