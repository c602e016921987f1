"use strict";
// The files of a survey read one slice of work at a time, a few reads ahead,
// so that the page answers between slices; a fault on one file costs that
// file only.
//
// API
//   readSurvey(files, readBytes, hooks) -> a promise of the survey (survey_set),
//     finished (its logs paired), or null when hooks.current() turned false
//     files: [{ path, file }] (a File or Blob each); readBytes(file) -> promise of bytes
//     hooks: { current() -> whether this reading still counts, progress(done, all,
//       survey) after each slice, timings (an object the figures go into:
//       reading, summing, firstRow, read, paired; ms) }
//   turn() -> a promise resolved on the next turn of the page's event loop

const surveySet = require("./survey_set.js");
const surveyRead = require("./survey_read.js");

const SLICE_MS = 12;       // work between two turns of the page's event loop
const READ_AHEAD = 8;      // files being read at once

// One turn of the event loop (a message, which no timer clamp delays).
function turn() {
  return new Promise((done) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => { channel.port1.close(); done(); };
    channel.port2.postMessage(null);
  });
}

async function readSurvey(files, readBytes, hooks) {
  const survey = surveySet.newSurvey(), started = performance.now(), timings = hooks.timings;
  const ahead = [];
  function readAhead(i) {
    const f = files[i];
    if (surveyRead.refusal(f.path, f.file.size)) return Promise.resolve(null);
    return readBytes(f.file).then((bytes) => bytes, () => undefined);
  }
  for (let i = 0; i < Math.min(READ_AHEAD, files.length); i++) ahead.push(readAhead(i));
  let sliceStart = performance.now();
  for (let i = 0; i < files.length; i++) {
    const f = files[i], entry = { path: f.path, time: f.file.lastModified || 0, size: f.file.size, ref: f.file };
    const t0 = performance.now();
    const bytes = await ahead[i];
    ahead[i] = null;
    if (i + READ_AHEAD < files.length) ahead.push(readAhead(i + READ_AHEAD));
    if (!hooks.current()) return null;
    const t1 = performance.now();
    timings.reading += t1 - t0;
    let kind;
    try {
      if (bytes === undefined) throw new Error("the file could not be read");
      kind = surveySet.addFile(survey, entry, bytes);
    } catch (e) {
      survey.others.push({ path: f.path, reason: "The file could not be read or summed up: " + (e && e.message ? e.message : String(e)), notes: [] });
      kind = "other";
    }
    timings.summing += performance.now() - t1;
    if (kind === "report" && timings.firstRow === undefined) timings.firstRow = performance.now() - started;
    if (performance.now() - sliceStart > SLICE_MS || i === files.length - 1) {
      hooks.progress(i + 1, files.length, survey);
      await turn();
      sliceStart = performance.now();
    }
  }
  if (!hooks.current()) return null;
  timings.read = performance.now() - started;
  // The logs paired a slice of folders at a time.
  const steps = surveySet.finishing(survey);
  sliceStart = performance.now();
  while (!steps.next().done) {
    if (performance.now() - sliceStart > SLICE_MS) {
      await turn();
      if (!hooks.current()) return null;
      sliceStart = performance.now();
    }
  }
  timings.paired = performance.now() - started;
  return survey;
}

module.exports = { readSurvey, turn, SLICE_MS };
