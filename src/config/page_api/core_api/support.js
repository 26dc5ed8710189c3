// Supporting code of every namespace.

// What becomes window.__BRELO__: each file adds its namespace.
const api = {};

function internals() {
  return window.__BRELO_INTERNALS__;
}

// A namespace: a frozen object without a prototype.
function namespace(members) {
  return Object.freeze(Object.assign(Object.create(null), members));
}

// A set of named constants. Frozen: the bundle reads the very objects that pages are given.
function constants(members) {
  return Object.freeze(members);
}

// Constants named by a list, each worth what `value` makes of its name (the name itself unless
// told otherwise).
function constantsNamed(names, value = (name) => name) {
  return constants(Object.fromEntries(names.map((name) => [name, value(name)])));
}

// Adds methods the way a class body would (not enumerable).
function defineMethods(target, methods) {
  for (const name of Object.keys(methods)) {
    Object.defineProperty(target.prototype, name, {
      value: methods[name],
      writable: true,
      configurable: true,
    });
  }
}

// A method made from a table, given its name, so that stack traces show it. (A computed key
// names only a function written in the literal itself, not one passed in.)
function named(name, fn) {
  return Object.defineProperty(fn, 'name', { value: name });
}

function labelOf(value) {
  return typeof value === 'string' ? value : value && value.label;
}

function reportError(reason) {
  console.error(reason);
}
