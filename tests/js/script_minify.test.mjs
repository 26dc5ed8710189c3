// The build's minification of page scripts (ORVANE_MINIFY, as cmake/embed.cmake runs it): it
// keeps what a script does and every name in it, and it leaves the placeholders the start-up
// replaces where they were, in the shipped bytes as in these cases.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';

function minify(source) {
  const command = process.env.ORVANE_MINIFY;
  if (!command) throw new Error('ORVANE_MINIFY is not set: run the tests through ctest');
  const [program, ...flags] = command.split(' ');
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'minify-'));
  try {
    const input = path.join(folder, 'in.js');
    const output = path.join(folder, 'out.js');
    fs.writeFileSync(input, source);
    execFileSync(program, [...flags, input, `--outfile=${output}`]);
    return fs.readFileSync(output, 'utf8');
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

const PLACEHOLDER = /__(?:TEMPLATE|RAW)_[A-Za-z0-9_]*?__/g;
const placeholders = (text) => (text.match(PLACEHOLDER) || []).sort();

// Scripts that end in a value: the minified script must give the same value.
const cases = [
  ['a division after an object literal', '({}).x || {} / 2'],
  ['a division after `of` used as a name', 'var of = 8;\nvar half = of / 2\nhalf'],
  ['a division after `yield` used as a name', 'var yield = 9;\nvar third = yield / 3\nthird'],
  ['a regular expression after a condition keeps its blanks',
   "let t = 0;\nif (t === 0) /a  b/.test('a  b') && (t = 4 / 2);\nt"],
  ['line breaks that end statements',
   'let a = 1\nlet b = a\n++a\nfunction f() {\n  return\n  b\n}\n;[a, b, f()].join()'],
  ['strings and templates keep what looks like comments',
   "const s = '// kept' + \"/* kept */\" + `${'//'} */`; // gone\ns"],
  ['names, and so the names functions report',
   'function callbackRegistry() {}\nconst registry = { unregister() {} };\n' +
   '[callbackRegistry.name, registry.unregister.name].join()'],
];

describe('the minification of page scripts', () => {
  for (const [name, source] of cases) {
    it(name, () => {
      const out = minify(source);
      assert.ok(!/gone/.test(out), out);
      assert.deepEqual(vm.runInNewContext(out), vm.runInNewContext(source));
    });
  }

  it('keeps every placeholder, in statement and in expression place', () => {
    const source = 'if (__TEMPLATE_key_places__.some(Boolean)) {\n  __RAW_request_script__\n}\n' +
                   'const invokeKey = __TEMPLATE_invoke_key__; // the key\n';
    const out = minify(source);
    assert.deepEqual(placeholders(out), placeholders(source));
    assert.equal(placeholders(out).length, 3);
  });

  // Each shipped script against the script it was minified from (the source tree's, or the
  // joined one the build wrote beside the shipped bytes).
  const shipped = process.env.ORVANE_SCRIPTS_DIR;
  const sourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
  const joinedDir = shipped && path.join(path.dirname(shipped), 'joined');
  const list = process.env.ORVANE_SHIPPED_SCRIPTS;
  const scripts = list ? fs.readFileSync(list, 'utf8').split('\n').filter(Boolean) : [];
  it('keeps every placeholder of every shipped script', () => {
    assert.ok(scripts.length > 0, 'no shipped scripts listed in ORVANE_SHIPPED_SCRIPTS');
    for (const file of scripts) {
      const original = [path.join(sourceDir, file), path.join(joinedDir, file)]
                           .find((candidate) => fs.existsSync(candidate));
      assert.ok(original, `no source of ${file}`);
      assert.deepEqual(placeholders(fs.readFileSync(path.join(shipped, file), 'utf8')),
                       placeholders(fs.readFileSync(original, 'utf8')), file);
    }
  });
});
