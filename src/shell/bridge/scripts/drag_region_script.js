/*
 * Drag-region script (template): a primary-button press on an element marked with
 * data-brelo-drag-region starts a window drag; a double press toggles maximise. The native
 * side wraps it as "(function () { " + script + " })();".
 *
 * Placeholder, written once below, replaced by JSON.parse('<JSON text>') with every backslash
 * and single quote of the JSON text preceded by a backslash:
 *   __TEMPLATE_ + os_name + __   the os name, "linux" here
 */
'use strict';

const osName = __TEMPLATE_os_name__;
const ATTRIBUTE = 'data-brelo-drag-region';
const CLICKABLE_TAGS = new Set(['A', 'BUTTON', 'INPUT', 'SELECT', 'TEXTAREA', 'LABEL', 'SUMMARY']);
const CLICKABLE_ROLES = new Set(
  ['button', 'link', 'menuitem', 'tab', 'checkbox', 'radio', 'switch', 'option']);

function isClickable(element) {
  if (CLICKABLE_TAGS.has(element.tagName)) {
    return true;
  }
  const editable = element.getAttribute('contenteditable');
  if (editable !== null && editable !== 'false') {
    return true;
  }
  const tabIndex = element.getAttribute('tabindex');
  if (tabIndex !== null && tabIndex !== '-1') {
    return true;
  }
  return CLICKABLE_ROLES.has(element.getAttribute('role'));
}

function isDragRegion(event) {
  const path = event.composedPath();
  for (const entry of path) {
    if (!(entry instanceof HTMLElement)) {
      continue;
    }
    const attr = entry.getAttribute(ATTRIBUTE);
    if (attr === null) {
      if (isClickable(entry)) {
        return false;
      }
      continue;
    }
    if (attr === 'false') {
      return false;
    }
    if (attr === 'deep') {
      return true;
    }
    if (attr === '' || attr === 'true') {
      return entry === path[0];
    }
  }
  return false;
}

function invokeWindow(command) {
  return window.__BRELO_INTERNALS__.invoke('plugin:window|' + command);
}

// macOS toggles on the release of a double click that did not move, other systems on the press.
let pressX = 0;
let pressY = 0;

document.addEventListener('mousedown', (event) => {
  if (event.button !== 0 || (event.detail !== 1 && event.detail !== 2) || !isDragRegion(event)) {
    return;
  }
  if (event.detail === 2 && osName === 'macos') {
    pressX = event.clientX;
    pressY = event.clientY;
    return;
  }
  event.preventDefault();
  event.stopImmediatePropagation();
  invokeWindow(event.detail === 2 ? 'internal_toggle_maximize' : 'start_dragging');
});

if (osName === 'macos') {
  document.addEventListener('mouseup', (event) => {
    if (event.button === 0 && event.detail === 2 && event.clientX === pressX &&
        event.clientY === pressY && isDragRegion(event)) {
      invokeWindow('internal_toggle_maximize');
    }
  });
}
