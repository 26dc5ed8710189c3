// The notification page script, run from the bytes that are embedded, in a context whose
// global stands for the page's window.
import { test } from 'node:test'
import assert from 'node:assert/strict'
import vm from 'node:vm'

import { shippedScript } from './support/page.mjs'

const source = shippedScript('src/shell/notification/notification.js')
const script = source.replace('__TEMPLATE_windows__', 'false')

// A page with the script injected. `answers` maps a command key to what the native side
// answers (a value, or a function of the arguments giving a value or a thenable); unlisted
// keys never settle. The document has loaded unless `loading` is given; `load()` then ends it.
function page(answers = {}, { loading = false } = {}) {
  const calls = []
  const listeners = []
  const context = vm.createContext({ setTimeout })
  vm.runInContext('globalThis.window = globalThis', context)
  context.document = { readyState: loading ? 'loading' : 'complete' }
  context.addEventListener = (type, listener) => listeners.push([type, listener])
  context.__BRELO_INTERNALS__ = {
    invoke(cmd, args, options) {
      calls.push({ cmd, args: JSON.parse(JSON.stringify(args)), options })
      if (!(cmd in answers)) return new Promise(() => {})
      const answer = answers[cmd]
      const value = typeof answer === 'function' ? answer(args) : answer
      return value && typeof value.then === 'function' ? value : Promise.resolve(value)
    }
  }
  vm.runInContext(script, context)
  const run = (code) => vm.runInContext(code, context)
  const load = () => {
    context.document.readyState = 'complete'
    for (const [type, listener] of listeners) if (type === 'load') listener()
  }
  return { calls, run, load, window: context }
}

const settle = () => new Promise((resolve) => setImmediate(resolve))

const granted = {
  'plugin:notification|is_permission_granted': true,
  'plugin:notification|request_permission': 'granted',
  'plugin:notification|notify': null
}

test('the rendered script has no token left', () => {
  assert.equal(source.split('__TEMPLATE_windows__').length, 2)
  assert.ok(!script.includes('__TEMPLATE'))
})

test('permission is "default" until the initial query is answered', async () => {
  const p = page(granted)
  assert.equal(p.run('Notification.permission'), 'default')
  assert.deepEqual(p.calls, [
    { cmd: 'plugin:notification|is_permission_granted', args: {}, options: undefined }
  ])
  await settle()
  assert.equal(p.run('Notification.permission'), 'granted')
})

test('a loading page is asked after its load, so the query does not hold the load up', async () => {
  const p = page(granted, { loading: true })
  await settle()
  assert.deepEqual(p.calls, [])
  p.load()
  assert.deepEqual(p.calls, [])
  await new Promise((resolve) => setTimeout(resolve, 0))
  assert.deepEqual(p.calls.map((c) => c.cmd), ['plugin:notification|is_permission_granted'])
  await settle()
  assert.equal(p.run('Notification.permission'), 'granted')
})

test('the initial answer sets the state', async () => {
  for (const [answer, state] of [
    [true, 'granted'],
    [false, 'denied'],
    [null, 'default']
  ]) {
    const p = page({ 'plugin:notification|is_permission_granted': answer })
    await settle()
    assert.equal(p.run('Notification.permission'), state, `answer ${answer}`)
  }
})

test('a refused initial query leaves the state at "default"', async () => {
  // A settled refusal, as a thenable: a rejected promise would also report the rejection
  // that the page cannot handle, which the test runner counts as a failure.
  let handled = false
  const p = page({
    'plugin:notification|is_permission_granted': () => ({
      then(onFulfilled, onRejected) {
        handled = typeof onRejected === 'function'
        if (handled) onRejected(new Error('not allowed by ACL'))
      }
    })
  })
  await settle()
  assert.equal(p.run('Notification.permission'), 'default')
  assert.equal(handled, false)
})

test('pages cannot write the permission', async () => {
  const p = page(granted)
  await settle()
  for (const value of ['denied', 'default', 'granted', undefined]) {
    assert.throws(
      () => p.run('(v) => { Notification.permission = v }')(value),
      (error) => error.message === 'Readonly property'
    )
    assert.equal(p.run('Notification.permission'), 'granted')
  }
  const descriptor = p.run('Object.getOwnPropertyDescriptor(Notification, "permission")')
  assert.equal(descriptor.enumerable, true)
  assert.equal(typeof descriptor.set, 'function')
})

test('requestPermission resolves to the answer and sets the state from it', async () => {
  for (const [answer, state] of [
    ['granted', 'granted'],
    ['denied', 'denied'],
    ['prompt', 'default'],
    ['prompt-with-rationale', 'default']
  ]) {
    const p = page({ ...granted, 'plugin:notification|request_permission': answer })
    await settle()
    assert.equal(await p.run('Notification.requestPermission()'), answer)
    assert.equal(p.run('Notification.permission'), state, `answer ${answer}`)
    assert.deepEqual(p.calls.at(-1), {
      cmd: 'plugin:notification|request_permission',
      args: {},
      options: undefined
    })
  }
})

test('new Notification sends the title inside the options and returns at once', () => {
  const p = page() // nothing is ever answered
  const made = p.run('new Notification("Hello", { body: "World", sound: "x" })')
  assert.deepEqual(Object.keys(made), [])
  assert.deepEqual(p.calls.at(-1), {
    cmd: 'plugin:notification|notify',
    args: { options: { body: 'World', sound: 'x', title: 'Hello' } },
    options: undefined
  })
})

test('what is sent is frozen, and the title argument wins over a title member', () => {
  const sent = []
  const p = page()
  p.window.__BRELO_INTERNALS__.invoke = (cmd, args) => {
    sent.push(args)
    return new Promise(() => {})
  }
  p.run('new Notification("Argument", { title: "Member" })')
  assert.equal(sent[0].options.title, 'Argument')
  assert.ok(Object.isFrozen(sent[0].options))
})

test("the caller's options object can be reused and is left as it was", () => {
  const p = page(granted)
  const result = p.run(`
    const options = { body: "shared", icon: "i" };
    new Notification("first", options);
    new Notification("second", options);
    ({ options, frozen: Object.isFrozen(options) })
  `)
  assert.deepEqual(
    p.calls.filter((c) => c.cmd === 'plugin:notification|notify').map((c) => c.args),
    [
      { options: { body: 'shared', icon: 'i', title: 'first' } },
      { options: { body: 'shared', icon: 'i', title: 'second' } }
    ]
  )
  assert.deepEqual({ ...result.options }, { body: 'shared', icon: 'i' })
  assert.equal(result.frozen, false)
})

test('a notification without a title or options sends no title member', () => {
  for (const code of ['new Notification()', 'new Notification(undefined, { body: "b" })']) {
    const p = page()
    p.run(code)
    const options = p.calls.at(-1).args.options
    assert.ok(!('title' in options), code)
  }
})
