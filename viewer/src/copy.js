"use strict";
// Putting a text on the clipboard for a ticket; where the browser refuses
// (a file page, a browser setting), the text is put where the reader can
// select and copy it.
//
// API
//   copyText(text, status): copies `text`; `status` (an element) says what happened

function copyText(text, status) {
  function fallback() {
    const area = document.createElement("textarea");
    area.className = "copy-area";
    area.setAttribute("readonly", "");
    area.setAttribute("rows", "6");
    area.value = text;
    status.replaceChildren("The browser did not allow copying; the text is selected below (Ctrl+C).", area);
    area.select();
  }
  if (navigator.clipboard && navigator.clipboard.writeText) {
    navigator.clipboard.writeText(text).then(() => { status.textContent = "Copied."; }, fallback);
  } else fallback();
}

module.exports = { copyText };
