/*
 * Key gate (template). The request script that holds the invoke key is meant only for the top
 * frame of a document of an origin that some grant of the access table can allow. The engine
 * chooses the documents this script reaches by address patterns that know no ports, so the
 * origin is checked here as well, at document start, before any page script runs; any other
 * document runs the request script with the stand-in key.
 *
 * Placeholders, each once, replaced in this order as literal text:
 *   __TEMPLATE_ + key_origins + __          JSON.parse('<JSON array of the origins>')
 *   __RAW_ + request_script + __            the request script with the invoke key
 *   __RAW_ + stand_in_request_script + __   the request script with the stand-in key
 */
if (__TEMPLATE_key_origins__.indexOf(window.location.origin) !== -1) {
__RAW_request_script__
} else {
__RAW_stand_in_request_script__
}
