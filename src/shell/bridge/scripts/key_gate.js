/*
 * Key gate (template). The request script that holds the invoke key is meant only for the top
 * frame of a document that some grant of the access table can allow. The engine chooses the
 * documents this script reaches by address patterns that know no ports, so the document's
 * origin and path are checked here as well, at document start, before any page script runs;
 * any other document runs the request script with the stand-in key.
 *
 * Placeholders, each once, replaced in this order as literal text:
 *   __TEMPLATE_ + key_places + __           JSON.parse('<JSON array of [origin, path] pairs>'),
 *                                           a path "/*" for any, "/a/*" for a prefix, "/a" for one
 *   __RAW_ + request_script + __            the request script with the invoke key
 *   __RAW_ + stand_in_request_script + __   the request script with the stand-in key
 */
if (__TEMPLATE_key_places__.some(function (place) {
  var path = window.location.pathname;
  var wanted = place[1];
  var prefix = wanted.slice(-1) === '*';
  return place[0] === window.location.origin &&
      (prefix ? path.slice(0, wanted.length - 1) === wanted.slice(0, -1) : path === wanted);
})) {
__RAW_request_script__
} else {
__RAW_stand_in_request_script__
}
