// Draws the site's icons as PNG files: an amber shield with two crossed blades on the page's
// dark colour, at each size asked for. Usage: node icons.mjs OUTPUT_DIR SIZE...
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { deflateSync } from "node:zlib";

const page = [0x10, 0x14, 0x18];
const amber = [0xff, 0xc3, 0x4d];
const steel = [0xe6, 0xe6, 0xe6];

// The colour at (x, y), both from 0 to 1 across the icon: what lies in the middle 80% (the
// part a round mask keeps) is the drawing.
function colour(x, y) {
    const cx = x - 0.5;
    // The shield: straight sides above, a point below.
    const inShield = y > 0.2 && y < 0.84 && Math.abs(cx) < 0.3 * Math.min(1, (0.84 - y) / 0.3);
    const blade = (dx) => Math.abs(dx - (y - 0.5)) < 0.035 && y > 0.16 && y < 0.8;
    if (blade(cx) || blade(-cx)) {
        return steel;
    }
    return inShield ? amber : page;
}

function crc32(bytes) {
    let crc = ~0;
    for (const byte of bytes) {
        crc ^= byte;
        for (let k = 0; k < 8; k++) {
            crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
        }
    }
    return ~crc >>> 0;
}

function chunk(type, data) {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length, 0);
    head.write(type, 4, "latin1");
    const sum = Buffer.alloc(4);
    sum.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
    return Buffer.concat([head, data, sum]);
}

function png(size) {
    // Each pixel the average of 3 x 3 samples, for smooth edges.
    const rows = Buffer.alloc(size * (size * 3 + 1));
    for (let y = 0; y < size; y++) {
        rows[y * (size * 3 + 1)] = 0;
        for (let x = 0; x < size; x++) {
            const sum = [0, 0, 0];
            for (let sy = 0; sy < 3; sy++) {
                for (let sx = 0; sx < 3; sx++) {
                    const c = colour((x + (sx + 0.5) / 3) / size, (y + (sy + 0.5) / 3) / size);
                    sum[0] += c[0];
                    sum[1] += c[1];
                    sum[2] += c[2];
                }
            }
            const at = y * (size * 3 + 1) + 1 + x * 3;
            for (let k = 0; k < 3; k++) {
                rows[at + k] = Math.round(sum[k] / 9);
            }
        }
    }
    const header = Buffer.alloc(13);
    header.writeUInt32BE(size, 0);
    header.writeUInt32BE(size, 4);
    header[8] = 8; // bits per channel
    header[9] = 2; // RGB
    return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
        chunk("IHDR", header), chunk("IDAT", deflateSync(rows, { level: 9 })),
        chunk("IEND", Buffer.alloc(0))]);
}

const [output, ...sizes] = process.argv.slice(2);
for (const size of sizes) {
    writeFileSync(join(output, `icon-${size}.png`), png(Number(size)));
}
