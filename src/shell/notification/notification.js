;(function () {
  'use strict'

  function invoke(cmd, args = {}, options) {
    return window.__BRELO_INTERNALS__.invoke(cmd, args, options)
  }

  let permissionSettable = false
  let permission = 'default'

  function setPermission(state) {
    permissionSettable = true
    try {
      window.Notification.permission = state
    } finally {
      permissionSettable = false
    }
  }

  window.Notification = function (title, options) {
    // The caller keeps its own object: it may reuse it for the next notification.
    const sent = Object.assign({}, options)
    sent.title = title
    Object.freeze(sent)
    invoke('plugin:notification|notify', { options: sent })
  }

  window.Notification.requestPermission = function () {
    return invoke('plugin:notification|request_permission').then(function (response) {
      setPermission(
        response === 'prompt' || response === 'prompt-with-rationale' ? 'default' : response
      )
      return response
    })
  }

  Object.defineProperty(window.Notification, 'permission', {
    enumerable: true,
    get: function () {
      return permission
    },
    set: function (state) {
      if (!permissionSettable) {
        throw new Error('Readonly property')
      }
      permission = state
    }
  })

  const windows = __TEMPLATE_windows__

  function isPermissionGranted() {
    if (window.Notification.permission !== 'default') {
      return Promise.resolve(window.Notification.permission === 'granted')
    }
    return windows ? Promise.resolve(null) : invoke('plugin:notification|is_permission_granted')
  }

  function askInitialState() {
    isPermissionGranted().then(function (granted) {
      setPermission(granted === null ? 'default' : granted ? 'granted' : 'denied')
    })
  }

  // Asked once the page has loaded: the first request at document start holds the load up by
  // several milliseconds, and the state reads "default" until the answer anyway.
  if (document.readyState === 'complete') {
    askInitialState()
  } else {
    window.addEventListener('load', function () { setTimeout(askInitialState, 0) }, { once: true })
  }
})()
