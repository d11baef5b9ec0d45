// Draws the splash picture of the program, bitmap resource 1000, and writes it as
// resources/bitmaps/1000.png. Plain Node, no packages:
//   node tools/veroz-splash/make-splash.js
// The picture: a chart wheel (two rings, twelve sign boundaries, the degree
// scale) beside the program's name in a 5 x 7 pixel font, on a dark blue ground.
'use strict';

const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const W = 480;
const H = 240;
const px = new Float64Array(W * H * 3);

function blend(x, y, rgb, a) {
  if (x < 0 || y < 0 || x >= W || y >= H || a <= 0) return;
  const i = (y * W + x) * 3;
  const k = Math.min(a, 1);
  for (let c = 0; c < 3; c++) px[i + c] = px[i + c] * (1 - k) + rgb[c] * k;
}

// Ground: a vertical gradient from night blue to a lighter blue.
for (let y = 0; y < H; y++) {
  const t = y / (H - 1);
  for (let x = 0; x < W; x++) {
    const i = (y * W + x) * 3;
    px[i] = 12 + 18 * t;
    px[i + 1] = 20 + 30 * t;
    px[i + 2] = 60 + 60 * t;
  }
}

const gold = [235, 200, 110];
const pale = [200, 215, 255];
const cx = 120;
const cy = 120;

// A ring of radius r and half width hw, antialiased by the distance to its line.
function ring(r, hw, rgb) {
  for (let y = 0; y < H; y++) {
    for (let x = 0; x < W; x++) {
      const d = Math.abs(Math.hypot(x + 0.5 - cx, y + 0.5 - cy) - r);
      blend(x, y, rgb, hw + 0.5 - d);
    }
  }
}

// A radial line from r0 to r1 at angle a (radians, counter-clockwise from the left).
function spoke(a, r0, r1, hw, rgb) {
  const dx = -Math.cos(a);
  const dy = -Math.sin(a);
  for (let y = 0; y < H; y++) {
    for (let x = 0; x < W; x++) {
      const vx = x + 0.5 - cx;
      const vy = y + 0.5 - cy;
      const along = vx * dx + vy * dy;
      if (along < r0 - 0.5 || along > r1 + 0.5) continue;
      const across = Math.abs(vx * dy - vy * dx);
      blend(x, y, rgb, hw + 0.5 - across);
    }
  }
}

ring(100, 1.2, gold);
ring(86, 0.7, gold);
ring(80, 0.5, pale);
ring(40, 1.0, gold);
for (let s = 0; s < 12; s++) spoke((s * Math.PI) / 6, 40, 100, 0.7, gold);
for (let d = 0; d < 360; d += 5) spoke((d * Math.PI) / 180, 80, d % 10 === 0 ? 86 : 83, 0.4, pale);
// Aspect lines inside the wheel: a triangle and a square.
function chord(a1, a2, r, rgb) {
  const x1 = cx - r * Math.cos(a1), y1 = cy - r * Math.sin(a1);
  const x2 = cx - r * Math.cos(a2), y2 = cy - r * Math.sin(a2);
  const len = Math.hypot(x2 - x1, y2 - y1);
  for (let y = 0; y < H; y++) {
    for (let x = 0; x < W; x++) {
      const t = ((x + 0.5 - x1) * (x2 - x1) + (y + 0.5 - y1) * (y2 - y1)) / (len * len);
      if (t < 0 || t > 1) continue;
      const qx = x1 + t * (x2 - x1), qy = y1 + t * (y2 - y1);
      blend(x, y, rgb, 0.9 - Math.hypot(x + 0.5 - qx, y + 0.5 - qy));
    }
  }
}
for (let k = 0; k < 3; k++) chord(0.3 + (k * 2 * Math.PI) / 3, 0.3 + ((k + 1) * 2 * Math.PI) / 3, 40, [120, 170, 255]);

// A 5 x 7 pixel font for the letters the picture needs.
const FONT = {
  V: ['10001', '10001', '10001', '10001', '10001', '01010', '00100'],
  A: ['01110', '10001', '10001', '11111', '10001', '10001', '10001'],
  D: ['11110', '10001', '10001', '10001', '10001', '10001', '11110'],
  U: ['10001', '10001', '10001', '10001', '10001', '10001', '01110'],
  Z: ['11111', '00001', '00010', '00100', '01000', '10000', '11111'],
  I: ['01110', '00100', '00100', '00100', '00100', '00100', '01110'],
  2: ['01110', '10001', '00001', '00010', '00100', '01000', '11111'],
  0: ['01110', '10001', '10011', '10101', '11001', '10001', '01110'],
  '.': ['00000', '00000', '00000', '00000', '00000', '01100', '01100'],
  ' ': ['00000', '00000', '00000', '00000', '00000', '00000', '00000'],
};

function text(s, x0, y0, scale, rgb) {
  let x = x0;
  for (const ch of s) {
    const rows = FONT[ch];
    for (let r = 0; r < 7; r++) {
      for (let c = 0; c < 5; c++) {
        if (rows[r][c] !== '1') continue;
        for (let dy = 0; dy < scale; dy++)
          for (let dx = 0; dx < scale; dx++) blend(x + c * scale + dx, y0 + r * scale + dy, rgb, 1);
      }
    }
    x += 6 * scale;
  }
}

text('VADUZADI', 244, 78, 4, gold);
text('2.0', 244 + 6 * 4 * 5 - 6 * 3 * 3 + 3, 126, 3, pale);

// PNG: 8-bit RGB, filter 0 on every row.
function crc32(buf) {
  let c = ~0;
  for (let n = 0; n < buf.length; n++) {
    c ^= buf[n];
    for (let k = 0; k < 8; k++) c = (c >>> 1) ^ (0xedb88320 & -(c & 1));
  }
  return ~c >>> 0;
}
function chunk(type, data) {
  const len = Buffer.alloc(4);
  len.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([len, body, crc]);
}
const raw = Buffer.alloc((W * 3 + 1) * H);
for (let y = 0; y < H; y++) {
  raw[y * (W * 3 + 1)] = 0;
  for (let x = 0; x < W * 3; x++) raw[y * (W * 3 + 1) + 1 + x] = Math.round(Math.max(0, Math.min(255, px[y * W * 3 + x])));
}
const ihdr = Buffer.alloc(13);
ihdr.writeUInt32BE(W, 0);
ihdr.writeUInt32BE(H, 4);
ihdr[8] = 8;
ihdr[9] = 2;
const png = Buffer.concat([
  Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
  chunk('IHDR', ihdr),
  chunk('IDAT', zlib.deflateSync(raw, { level: 9 })),
  chunk('IEND', Buffer.alloc(0)),
]);
const out = path.join(__dirname, '..', '..', 'resources', 'bitmaps', '1000.png');
fs.writeFileSync(out, png);
console.log(`${out}: ${W} x ${H}, ${png.length} bytes`);
