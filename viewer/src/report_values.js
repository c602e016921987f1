"use strict";
// Reading values out of the report data that the viewer's JSON reader gives:
// objects without a prototype (so "__proto__" stays a plain key), arrays,
// strings, true/false/null, and numbers kept as { value, raw } (a JNum) so
// that a figure reads as the report writes it ("2.450000").
//
// API
//   isNum(v)            true for a number as the reader keeps it: an object with
//                       a prototype (the reader's objects have none) whose `raw`
//                       is a string and `value` a number
//   isObj(v)            true for an object of the document (not a list, not a number)
//   get(v, k1, k2, ...) the member k1 of v, then k2 of that, ...; a number key
//                       indexes a list; undefined as soon as one step is missing
//   list(v)             v when it is a list, else []
//   shown(v)            the report's own text of a value: a string as it is, a
//                       number's raw digits, "true"/"false"/"null", "(a list)",
//                       "(an object)"; undefined for undefined. Plain JS numbers
//                       (counts the viewer makes itself) read as String(n).
//   SECTION_ORDER       the six sections of a report, in the order the page lists them
//   hasSection(v, key)  true when v is an object that has the member key

const SECTION_ORDER = ["media", "process", "coreDevice", "system", "net", "devices"];

function isNum(v) {
  return v !== null && typeof v === "object" && !Array.isArray(v) && Object.getPrototypeOf(v) !== null &&
    typeof v.raw === "string" && typeof v.value === "number";
}

function isObj(v) {
  return v !== null && typeof v === "object" && !Array.isArray(v) && !isNum(v);
}

function get(v) {
  for (let i = 1; i < arguments.length; i++) {
    const k = arguments[i];
    if (typeof k === "number") {
      if (!Array.isArray(v)) return undefined;
      v = v[k];
    } else {
      if (!isObj(v) || !Object.prototype.hasOwnProperty.call(v, k)) return undefined;
      v = v[k];
    }
  }
  return v;
}

function hasSection(v, key) {
  return isObj(v) && Object.prototype.hasOwnProperty.call(v, key);
}

function list(v) {
  return Array.isArray(v) ? v : [];
}

function shown(v) {
  if (typeof v === "string") return v;
  if (isNum(v)) return v.raw;
  if (v === undefined) return undefined;
  if (typeof v === "number" || typeof v === "boolean" || v === null) return String(v);
  return Array.isArray(v) ? "(a list)" : "(an object)";
}

module.exports = { isNum, isObj, get, list, shown, hasSection, SECTION_ORDER };
