"use strict";
// The files of a survey as the page is given them: chosen in a file input
// (one by one, or a folder through the folder picker) or dropped (files and
// folders), each with its path inside what was chosen.
//
// API
//   fromInput(fileList) -> [{ path, file }]
//   fromDrop(handles, entries, files) -> a promise of [{ path, file }], by path;
//     handles: each dropped item's getAsFileSystemHandle() promise, entries its
//     webkitGetAsEntry(), files the drop's files (all taken during the drop event)

// Files a folder picker gives keep their path inside the folder.
function fromInput(fileList) {
  return Array.prototype.map.call(fileList, (f) => ({ path: f.webkitRelativePath || f.name, file: f }));
}

// A drop's folders walked as far down as they go; each file with its path.
// Chromium lets a page opened from a file walk a dropped folder only through
// its file system handles (its older entries fail there); other browsers
// through the entries. Without either, the dropped files as they are.
async function fromHandles(handles) {
  const out = [];
  async function walk(handle, prefix) {
    if (handle.kind === "file") { out.push({ path: prefix + handle.name, file: await handle.getFile() }); return; }
    for await (const child of handle.values()) await walk(child, prefix + handle.name + "/");
  }
  for (const h of handles) await walk(await h, "");
  return out;
}
async function fromEntries(entries) {
  const out = [];
  async function walk(entry) {
    if (entry.isFile) {
      const file = await new Promise((done, fail) => entry.file(done, fail));
      out.push({ path: entry.fullPath.replace(/^\//, ""), file: file });
      return;
    }
    const reader = entry.createReader();
    for (;;) {
      const batch = await new Promise((done, fail) => reader.readEntries(done, fail));
      if (!batch.length) break;
      for (const e of batch) await walk(e);
    }
  }
  for (const e of entries) await walk(e);
  return out;
}
async function fromDrop(handles, entries, files) {
  let out = null;
  if (handles.length && handles.every(Boolean)) out = await fromHandles(handles).catch(() => null);
  if (!out && entries.length && entries.every(Boolean)) out = await fromEntries(entries).catch(() => null);
  if (!out) return files.map((f) => ({ path: f.name, file: f }));
  return out.sort((a, b) => (a.path < b.path ? -1 : a.path > b.path ? 1 : 0));
}

module.exports = { fromInput, fromDrop };
