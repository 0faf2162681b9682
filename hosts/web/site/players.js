'use strict';
// The player file as the game writes it, for the page's "Load players" and
// for players.html: whole 23-byte records (a length byte, 16 name bytes, then
// games played, level as a floor size and best score, 16-bit little-endian).
// Merging and the CSV follow dorvex-players exactly.
const DorvexPlayers = (() => {
  const RecordBytes = 23;

  // The records of a file, or an error text when it is not whole records.
  function parse(bytes) {
    if (bytes.length % RecordBytes !== 0) {
      return { error: 'the file ends inside record ' + (Math.floor(bytes.length / RecordBytes) + 1) +
        ' (a player file is whole records of 23 bytes)' };
    }
    const records = [];
    for (let at = 0; at < bytes.length; at += RecordBytes) records.push(Uint8Array.from(bytes.subarray(at, at + RecordBytes)));
    return { records };
  }
  const field = (r, at) => (r[at] | (r[at + 1] << 8)) << 16 >> 16;
  function setField(r, at, value) {
    r[at] = value & 0xff;
    r[at + 1] = (value >> 8) & 0xff;
  }
  // The name the game compares: as many bytes as the length byte says, 16 at most.
  const nameBytes = (r) => r.subarray(1, 1 + Math.min(r[0], 16));
  const sameName = (a, b) => { const x = nameBytes(a), y = nameBytes(b); return x.length === y.length && x.every((c, i) => c === y[i]); };

  // The name as shown: without its padding, anything not printable as "?".
  function shownName(r) {
    let name = '';
    for (const c of nameBytes(r)) name += c >= 32 && c <= 126 ? String.fromCharCode(c) : '?';
    return name.replace(/ +$/, '');
  }
  const player = (r) => ({ name: shownName(r), level: field(r, 19) - 3, best: field(r, 21), games: field(r, 17) });

  // The game's sort: upper-cased names byte for byte, the shorter first on a tie.
  function sortsAfter(a, b) {
    const x = nameBytes(a), y = nameBytes(b);
    const up = (c) => (c >= 97 && c <= 122 ? c - 32 : c);
    for (let i = 0; i < Math.min(x.length, y.length); i++) if (up(x[i]) !== up(y[i])) return up(x[i]) > up(y[i]);
    return x.length > y.length;
  }
  function sortAsGame(records) {
    for (let a = 0; a + 1 < records.length; a++) {
      for (let b = a + 1; b < records.length; b++) {
        if (sortsAfter(records[a], records[b])) [records[a], records[b]] = [records[b], records[a]];
      }
    }
    return records;
  }

  // One player's two records as one: games added, the higher level, the best
  // score at that level (of two at the same level the better).
  function combine(into, other) {
    setField(into, 17, Math.max(-32768, Math.min(32767, field(into, 17) + field(other, 17))));
    if (field(other, 19) > field(into, 19)) {
      setField(into, 19, field(other, 19));
      setField(into, 21, field(other, 21));
    } else if (field(other, 19) === field(into, 19)) {
      setField(into, 21, Math.max(field(into, 21), field(other, 21)));
    }
  }
  // The records of several files as one file's, sorted as the game sorts.
  function merge(lists) {
    const merged = [];
    for (const records of lists) {
      for (const r of records) {
        const same = merged.find((m) => sameName(m, r));
        if (same) combine(same, r);
        else merged.push(Uint8Array.from(r));
      }
    }
    return sortAsGame(merged);
  }
  function toBytes(records) {
    const bytes = new Uint8Array(records.length * RecordBytes);
    records.forEach((r, i) => bytes.set(r, i * RecordBytes));
    return bytes;
  }

  // For a spreadsheet; a name it would take for a formula gets an apostrophe.
  function csv(records) {
    const quoted = (name) => '"' + (/^[=+\-@]/.test(name) ? "'" : '') + name.replace(/"/g, '""') + '"';
    return ['name,level,best score,games']
      .concat(records.map((r) => { const p = player(r); return [quoted(p.name), p.level, p.best, p.games].join(','); }))
      .join('\r\n') + '\r\n';
  }

  return { parse, merge, sortAsGame, sortsAfter, toBytes, csv, player };
})();
if (typeof module !== 'undefined') module.exports = DorvexPlayers;
