// Marks the page as hosted and creates the bridge's internal object once per page.
Object.defineProperty(window, 'isBrelo', { value: true });
if (!('__BRELO_INTERNALS__' in window)) {
  Object.defineProperty(window, '__BRELO_INTERNALS__', { value: { plugins: {} } });
}
