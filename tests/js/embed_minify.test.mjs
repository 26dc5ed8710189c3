// The build's minifier of embedded scripts: what it strips, what it keeps, and the line breaks
// it must not take away.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import vm from 'node:vm';

import { minify } from '../../cmake/embed_minify.mjs';

const SHIM = "Object.defineProperty(window, 'ipc', { value: Object.freeze({ postMessage: " +
             'function(s) { window.webkit.messageHandlers.ipc.postMessage(s) } }) });';

// Source, the minified text, and for scripts that end in a value: both must give the same.
const cases = [
  ['comments go; strings and templates keep what looks like them',
   String.raw`const a = '// kept'; // gone
const b = "/* kept */"; /* gone */
const c = ` + '`/* ${\'//\'} */`;\n[a, b, c]',
   String.raw`const a = '// kept';const b = "/* kept */";const c = ` + '`/* ${\'//\'} */`;[a, b, c]'],
  ['indentation and runs of blanks go; a break that can matter stays',
   'function f() {\n    return   1 +\n      2;\n}\nf()',
   'function f() {return 1 +2;}\nf()'],
  ['a regular expression keeps its blanks, also after a condition; divisions stay divisions',
   String.raw`const n = 4 / 2 / 1;
const r = /[/]\/'"` + '`' + String.raw`/g;
let t = 0;
if (n) /a  b/.test('a  b') && (t = 1);
[n, r.source, t]`,
   String.raw`const n = 4 / 2 / 1;const r = /[/]\/'"` + '`' + String.raw`/g;let t = 0;if (n) /a  b/.test('a  b') && (t = 1);[n, r.source, t]`],
  ['line breaks that end statements stay (no semicolons, return, ++ on the next line)',
   'let a = 1\nlet b = a\n++a\nfunction f() {\n  return\n  b\n}\nconst g = function () {}\n;[a, b, f()]',
   'let a = 1\nlet b = a\n++a\nfunction f() {return\nb}\nconst g = function () {};[a, b, f()]'],
  ['a joined line keeps tokens apart',
   'const a = 1\nconst b = a +\n+a\nconst c = 1\n.toString();\n[b, c]',
   'const a = 1\nconst b = a + +a\nconst c = 1 .toString();[b, c]'],
  ['a template keeps its lines; code in its substitutions is minified',
   'const s = `a\n  b ${ 1 + /* c */ 2 } ${ `n${ 3 }` }`;\ns',
   'const s = `a\n  b ${ 1 + 2 } ${ `n${ 3 }` }`;s'],
  ['a one-line script without comments stays as it is', SHIM, SHIM],
  ['the final line feed stays', '"use strict";\n// end\n', '"use strict";\n'],
];

describe('the minifier of embedded scripts', () => {
  for (const [name, source, expected] of cases) {
    it(name, () => {
      const out = minify(source);
      assert.equal(out, expected);
      if (!source.includes('window')) {
        const value = (text) => JSON.stringify(vm.runInNewContext(text));
        assert.equal(value(out), value(source));
      }
    });
  }

  const refused = [
    ['x <!-- y', /HTML-like comment/],
    ['a\n--> b', /HTML-like comment/],
    ["const s = 'open\n';", /unterminated string/],
    ['/* open', /unterminated comment/],
    ['`open', /unterminated template/],
    ['x = /open\n/', /unterminated regular expression/],
  ];
  for (const [source, message] of refused) {
    it(`refuses ${JSON.stringify(source)}`, () => {
      assert.throws(() => minify(source), message);
    });
  }
});
