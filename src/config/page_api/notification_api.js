/*
 * Notification page API bundle: window.__BRELO__.notification. Runs only after the core bundle
 * has defined window.__BRELO__; otherwise its global stays undefined.
 */
var __BRELO_PLUGIN_NOTIFICATION__ = (function () {
  'use strict';

  if (!('__BRELO__' in window)) {
    return undefined;
  }
  const { invoke, addPluginListener } = window.__BRELO__.core;

  // Frozen, like every constant set of the page API.
  const ScheduleEvery = Object.freeze({
    Year: 'year',
    Month: 'month',
    TwoWeeks: 'twoWeeks',
    Week: 'week',
    Day: 'day',
    Hour: 'hour',
    Minute: 'minute',
    Second: 'second',
  });

  const Importance = Object.freeze({ None: 0, Min: 1, Low: 2, Default: 3, High: 4 });

  const Visibility = Object.freeze({ Secret: -1, Private: 0, Public: 1 });

  class Schedule {
    constructor(at, interval, every) {
      this.at = at;
      this.interval = interval;
      this.every = every;
    }

    static at(date, repeating = false, allowWhileIdle = false) {
      return new Schedule({ date, repeating, allowWhileIdle }, undefined, undefined);
    }

    static interval(interval, allowWhileIdle = false) {
      return new Schedule(undefined, { interval, allowWhileIdle }, undefined);
    }

    static every(kind, count, allowWhileIdle = false) {
      return new Schedule(undefined, undefined, { interval: kind, count, allowWhileIdle });
    }
  }

  const notification = {
    ScheduleEvery,
    Importance,
    Visibility,
    Schedule,
    sendNotification(options) {
      if (typeof options === 'string') {
        new window.Notification(options);
      } else {
        // The page's Notification takes over the options object it is given; hand it a copy
        // so that the caller's object stays as it was.
        new window.Notification(options.title, Object.assign({}, options));
      }
    },
    requestPermission() {
      return window.Notification.requestPermission();
    },
    async isPermissionGranted() {
      if (window.Notification.permission !== 'default') {
        return window.Notification.permission === 'granted';
      }
      return invoke('plugin:notification|is_permission_granted');
    },
    async registerActionTypes(types) {
      await invoke('plugin:notification|register_action_types', { types });
    },
    async pending() {
      return invoke('plugin:notification|get_pending');
    },
    async active() {
      return invoke('plugin:notification|get_active');
    },
    async cancel(notifications) {
      await invoke('plugin:notification|cancel', { notifications });
    },
    async cancelAll() {
      await invoke('plugin:notification|cancel');
    },
    async removeActive(notifications) {
      await invoke('plugin:notification|remove_active', { notifications });
    },
    async removeAllActive() {
      await invoke('plugin:notification|remove_active');
    },
    async createChannel(channel) {
      await invoke('plugin:notification|create_channel', Object.assign({}, channel));
    },
    async removeChannel(id) {
      await invoke('plugin:notification|delete_channel', { id });
    },
    async channels() {
      return invoke('plugin:notification|list_channels');
    },
    async onNotificationReceived(cb) {
      return addPluginListener('notification', 'notification', cb);
    },
    async onAction(cb) {
      return addPluginListener('notification', 'actionPerformed', cb);
    },
  };

  Object.defineProperty(window.__BRELO__, 'notification', { value: notification });
  return notification;
})();
