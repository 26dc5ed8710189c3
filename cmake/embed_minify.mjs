// Minifies a page script for embedding: comments and indentation go, runs of blanks become one
// space, and a line break goes where no line break can matter. Every token is kept as it is
// (no renaming, literals untouched), so the script does what its source does.
//
//   node embed_minify.mjs <input> <output>
//
// The result is checked before it is written: it must read back as the same tokens, and it must
// compile wherever the input does.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';

const PUNCTUATORS = [
  '>>>=', '...', '===', '!==', '**=', '<<=', '>>=', '>>>', '&&=', '||=', '??=',
  '=>', '==', '!=', '<=', '>=', '&&', '||', '??', '?.', '++', '--', '+=', '-=', '*=', '/=',
  '%=', '&=', '|=', '^=', '<<', '>>', '**',
  '{', '}', '(', ')', '[', ']', ';', ',', '<', '>', '+', '-', '*', '/', '%', '&', '|', '^', '!',
  '~', '?', ':', '=', '.', '@',
];

// A line break after one of these cannot end a statement, so it can go.
const OPEN_AFTER = new Set([
  '{', '(', '[', ',', ';', ':', '?', '.', '?.', '...', '=>', '=', '==', '===', '!=', '!==', '<',
  '>', '<=', '>=', '<<', '>>', '>>>', '+', '-', '*', '/', '%', '**', '&', '|', '^', '!', '~',
  '&&', '||', '??', '+=', '-=', '*=', '/=', '%=', '**=', '<<=', '>>=', '>>>=', '&=', '|=', '^=',
  '&&=', '||=', '??=',
]);

// A line break before one of these cannot end a statement either: none can begin one.
const CLOSE_BEFORE = new Set([
  ')', ']', '}', ',', ';', ':', '?', '.', '?.', '=', '==', '===', '!=', '!==', '<', '>', '<=',
  '>=', '<<', '>>', '>>>', '*', '%', '**', '&', '|', '^', '&&', '||', '??', '+=', '-=', '*=',
  '/=', '%=', '**=', '<<=', '>>=', '>>>=', '&=', '|=', '^=', '&&=', '||=', '??=',
]);

// After these words an expression begins, so a slash starts a regular expression.
const EXPRESSION_KEYWORDS = new Set([
  'return', 'typeof', 'instanceof', 'in', 'of', 'new', 'delete', 'void', 'throw', 'case', 'do',
  'else', 'yield', 'await',
]);

// A parenthesis after one of these closes a condition, after which a statement begins.
const CONDITION_KEYWORDS = new Set(['if', 'while', 'for', 'with']);

const LINE_BREAK = /[\n\r\u2028\u2029]/;
const BLANK = /[\t\v\f \u00a0\u1680\u2000-\u200a\u202f\u205f\u3000\ufeff]/;
const WORD_START = /[A-Za-z_$#\\\u0080-\uffff]/;
const WORD_PART = /[A-Za-z0-9_$\\\u0080-\uffff]/;
const NUMBER = /^(?:0[xX][\da-fA-F_]+|0[oO][0-7_]+|0[bB][01_]+|(?:\d[\d_]*(?:\.[\d_]*)?|\.\d[\d_]*)(?:[eE][+-]?\d[\d_]*)?)n?/;

export class MinifyError extends Error {}

function lineOf(text, at) {
  return text.slice(0, at).split('\n').length;
}

// Splits a script into tokens. Each token has `type`, `text` and `gap`, what stood between it
// and the token before: '' (nothing), ' ' (blanks or comments) or '\n' (a line break among them).
// `trailingBreak` tells whether a line break followed the last token.
export function tokenize(source) {
  const tokens = [];
  const braces = [];   // 'block' or 'template', innermost last
  const parens = [];   // whether each open parenthesis holds a condition
  let at = 0;
  let gap = '';
  let lastParenWasCondition = false;

  const fail = (message) => {
    throw new MinifyError(`line ${lineOf(source, at)}: ${message}`);
  };
  const previous = () => tokens[tokens.length - 1];

  function regexAllowed() {
    const last = previous();
    if (!last) {
      return true;
    }
    switch (last.type) {
      case 'word':
        return EXPRESSION_KEYWORDS.has(last.text);
      case 'punctuator':
        if (last.text === ')') {
          return lastParenWasCondition;
        }
        return last.text !== ']' && last.text !== '++' && last.text !== '--';
      case 'template':
        return last.text.endsWith('${');
      default:
        return false;
    }
  }

  function push(type, text) {
    tokens.push({ type, text, gap });
    gap = '';
  }

  // Reads template characters from `at` (just after "`" or "}") up to "`" or "${".
  function readTemplate(start) {
    for (;;) {
      const c = source[at];
      if (c === undefined) {
        fail('unterminated template literal');
      }
      if (c === '\\') {
        at += 2;
      } else if (c === '`') {
        at += 1;
        push('template', source.slice(start, at));
        return;
      } else if (c === '$' && source[at + 1] === '{') {
        at += 2;
        braces.push('template');
        push('template', source.slice(start, at));
        return;
      } else {
        at += 1;
      }
    }
  }

  while (at < source.length) {
    const c = source[at];
    const next = source[at + 1];
    if (LINE_BREAK.test(c)) {
      gap = '\n';
      at += 1;
    } else if (BLANK.test(c)) {
      gap = gap || ' ';
      at += 1;
    } else if (c === '/' && next === '/') {
      while (at < source.length && !LINE_BREAK.test(source[at])) {
        at += 1;
      }
      gap = gap || ' ';
    } else if (c === '/' && next === '*') {
      const end = source.indexOf('*/', at + 2);
      if (end < 0) {
        fail('unterminated comment');
      }
      gap = LINE_BREAK.test(source.slice(at, end)) ? '\n' : gap || ' ';
      at = end + 2;
    } else if (c === '\'' || c === '"') {
      const start = at;
      at += 1;
      while (source[at] !== c) {
        if (at >= source.length || source[at] === '\n' || source[at] === '\r') {
          fail('unterminated string literal');
        }
        at += source[at] === '\\' ? (source.startsWith('\r\n', at + 1) ? 3 : 2) : 1;
      }
      at += 1;
      push('string', source.slice(start, at));
    } else if (c === '`') {
      const start = at;
      at += 1;
      readTemplate(start);
    } else if (c === '}' && braces[braces.length - 1] === 'template') {
      braces.pop();
      const start = at;
      at += 1;
      readTemplate(start);
    } else if (c === '/' && regexAllowed()) {
      const start = at;
      let inClass = false;
      at += 1;
      for (;;) {
        const r = source[at];
        if (r === undefined || LINE_BREAK.test(r)) {
          fail('unterminated regular expression');
        }
        at += 1;
        if (r === '\\') {
          at += 1;
        } else if (r === '[') {
          inClass = true;
        } else if (r === ']') {
          inClass = false;
        } else if (r === '/' && !inClass) {
          break;
        }
      }
      while (at < source.length && WORD_PART.test(source[at])) {
        at += 1;
      }
      push('regex', source.slice(start, at));
    } else if (/\d/.test(c) || (c === '.' && /\d/.test(next || ''))) {
      const number = NUMBER.exec(source.slice(at, at + 400));
      at += number[0].length;
      push('number', number[0]);
    } else if (WORD_START.test(c)) {
      const start = at;
      at += 1;
      while (at < source.length && WORD_PART.test(source[at])) {
        at += 1;
      }
      push('word', source.slice(start, at));
    } else {
      const punctuator = longestPunctuator(source, at);
      if (!punctuator) {
        fail(`unexpected character ${JSON.stringify(c)}`);
      }
      // HTML-like comments are comments in scripts; a minifier that took them for operators
      // would make code of them.
      if (punctuator === '<' && source.startsWith('!--', at + 1)) {
        fail('HTML-like comment "<!--"');
      }
      if (punctuator === '--' && source[at + 2] === '>' && (gap === '\n' || tokens.length === 0)) {
        fail('HTML-like comment "-->"');
      }
      if (punctuator === '(') {
        const last = previous();
        parens.push(!!last && last.type === 'word' && CONDITION_KEYWORDS.has(last.text));
      } else if (punctuator === ')') {
        lastParenWasCondition = parens.pop() || false;
      } else if (punctuator === '{') {
        braces.push('block');
      } else if (punctuator === '}') {
        braces.pop();
      }
      at += punctuator.length;
      push('punctuator', punctuator);
    }
  }
  return { tokens, trailingBreak: gap === '\n' };
}

function longestPunctuator(text, at) {
  for (const p of PUNCTUATORS) {
    if (text.startsWith(p, at)) {
      // "?." before a digit is a conditional and a number (a ?.5 : 1).
      if (p === '?.' && /\d/.test(text[at + 2] || '')) {
        continue;
      }
      return p;
    }
  }
  return null;
}

// Whether two tokens written side by side would read as something else.
function needsSpace(a, b) {
  const last = a.text[a.text.length - 1];
  const first = b.text[0];
  if (WORD_PART.test(last) && (WORD_PART.test(first) || first === '#')) {
    return true;
  }
  if (a.type === 'number' && first === '.') {
    return true;
  }
  // Comments, "?." and the HTML-like comments "<!--" and "-->".
  if ((last === '/' && (first === '/' || first === '*')) || (last === '?' && first === '.') ||
      (last === '<' && first === '!') || (last === '-' && first === '>')) {
    return true;
  }
  return a.type === 'punctuator' && b.type === 'punctuator' &&
         longestPunctuator(a.text + b.text, 0) !== a.text;
}

function lineBreakCanGo(a, b) {
  return (a.type === 'punctuator' && OPEN_AFTER.has(a.text)) ||
         (b.type === 'punctuator' && CLOSE_BEFORE.has(b.text));
}

function write(tokens, trailingBreak) {
  let out = '';
  tokens.forEach((token, i) => {
    if (i > 0 && token.gap !== '') {
      const previous = tokens[i - 1];
      if (token.gap === '\n' && !lineBreakCanGo(previous, token)) {
        out += '\n';
      } else if (token.gap === ' ' || needsSpace(previous, token)) {
        out += ' ';
      }
    }
    out += token.text;
  });
  return trailingBreak ? out + '\n' : out;
}

function compiles(text) {
  try {
    new vm.Script(text);
    return true;
  } catch {
    return false;
  }
}

export function minify(source) {
  const { tokens, trailingBreak } = tokenize(source);
  const out = write(tokens, trailingBreak);
  const again = tokenize(out).tokens;
  if (again.length !== tokens.length || again.some((t, i) => t.text !== tokens[i].text)) {
    throw new MinifyError('the minified text reads as other tokens');
  }
  if (compiles(source) && !compiles(out)) {
    throw new MinifyError('the minified text does not compile');
  }
  return out;
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [input, output] = process.argv.slice(2);
  try {
    const text = minify(fs.readFileSync(input, 'utf8'));
    fs.mkdirSync(path.dirname(output), { recursive: true });
    fs.writeFileSync(`${output}.tmp`, text);
    fs.renameSync(`${output}.tmp`, output);
  } catch (error) {
    if (!(error instanceof MinifyError)) {
      throw error;
    }
    console.error(`${input}: ${error.message}`);
    process.exit(1);
  }
}
