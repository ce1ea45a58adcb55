// Writes WAV files of random values (8, 16 and 24-bit integers, 32-bit floats; 1 to 8
// channels; a partial last block), has riffdump summarise each as binary and as JSON at 8
// and 16 bits, with and without split channels, reads every summary with waveform-data and
// compares each block with a scan of the values written.
'use strict';
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const WaveformData = require('waveform-data');

const [riffdump, work] = process.argv.slice(2);
let failures = 0;
let seed = 12345;
const random = () => {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return seed / 2147483648;
};

// A file's values as numbers (interleaved) and its bytes.
function makeWave(bits, isFloat, channels, frames) {
  const top = isFloat ? 1 : 2 ** (bits - 1);
  const values = [];
  for (let i = 0; i < frames * channels; i++) {
    let v = (random() * 2 - 1) * (random() < 0.25 ? 1 : 0.02);
    const pick = Math.floor(random() * 50);
    if (pick === 0) v = -1;
    if (pick === 1) v = isFloat ? 1 : 1 - 1 / top;
    if (isFloat && pick === 2) v = 1.5;
    values.push(isFloat ? Math.fround(v) : Math.floor(v * top));
  }
  const width = bits / 8;
  const data = Buffer.alloc(values.length * width);
  values.forEach((v, i) => {
    if (isFloat) data.writeFloatLE(v, i * 4);
    else if (bits === 8) data.writeUInt8(v + 128, i);
    else if (bits === 16) data.writeInt16LE(v, i * 2);
    else data.writeIntLE(v, i * 3, 3);
  });
  const fmt = Buffer.alloc(24);
  fmt.write('fmt ', 0);
  fmt.writeUInt32LE(16, 4);
  fmt.writeUInt16LE(isFloat ? 3 : 1, 8);
  fmt.writeUInt16LE(channels, 10);
  fmt.writeUInt32LE(44100, 12);
  fmt.writeUInt32LE(44100 * channels * width, 16);
  fmt.writeUInt16LE(channels * width, 20);
  fmt.writeUInt16LE(bits, 22);
  const head = Buffer.alloc(12);
  head.write('RIFF', 0);
  head.writeUInt32LE(4 + fmt.length + 8 + data.length, 4);
  head.write('WAVE', 8);
  const dataHead = Buffer.alloc(8);
  dataHead.write('data', 0);
  dataHead.writeUInt32LE(data.length, 4);
  return { values, bytes: Buffer.concat([head, fmt, dataHead, data]) };
}

// Block `block`'s lowest and highest of the channels `from` to `to` (exclusive), scaled.
function scan(wave, source, outBits, block, from, to) {
  const { values } = wave;
  const frames = values.length / source.channels;
  let lo = Infinity, hi = -Infinity;
  for (let f = block * source.spp; f < Math.min(frames, (block + 1) * source.spp); f++)
    for (let c = from; c < to; c++) {
      const v = values[f * source.channels + c];
      lo = Math.min(lo, v);
      hi = Math.max(hi, v);
    }
  const unit = source.float ? 2 ** (outBits - 1) : 2 ** (outBits - source.bits);
  const limit = 2 ** (outBits - 1);
  const scale = (v) => Math.max(-limit, Math.min(limit - 1, Math.floor(v * unit)));
  return [scale(lo), scale(hi)];
}

function check(what, data, wave, source, outBits, split) {
  const frames = wave.values.length / source.channels;
  const expectedLength = Math.ceil(frames / source.spp);
  const expectedChannels = split ? source.channels : 1;
  const fail = (text) => {
    failures++;
    console.error(`${what}: ${text}`);
  };
  if (data.channels !== expectedChannels) return fail(`channels ${data.channels}`);
  if (data.length !== expectedLength) return fail(`length ${data.length}, not ${expectedLength}`);
  if (data.bits !== outBits) return fail(`bits ${data.bits}`);
  if (data.scale !== source.spp) return fail(`samples a pixel ${data.scale}`);
  if (data.sample_rate !== 44100) return fail(`sample rate ${data.sample_rate}`);
  for (let c = 0; c < data.channels; c++) {
    const channel = data.channel(c);
    for (let b = 0; b < data.length; b++) {
      const [lo, hi] = split ? scan(wave, source, outBits, b, c, c + 1)
                             : scan(wave, source, outBits, b, 0, source.channels);
      if (channel.min_sample(b) !== lo || channel.max_sample(b) !== hi)
        return fail(`channel ${c} block ${b}: ${channel.min_sample(b)}..` +
                    `${channel.max_sample(b)}, the scan gives ${lo}..${hi}`);
    }
  }
}

const widths = [[8, false], [16, false], [24, false], [32, true]];
let summaries = 0;
for (const [bits, isFloat] of widths) {
  for (let channels = 1; channels <= 8; channels++) {
    const source = { bits, float: isFloat, channels, spp: 5 + channels };
    const wave = makeWave(bits, isFloat, channels, source.spp * 9 + 2);
    const name = path.join(work, `w${bits}${isFloat ? 'f' : ''}-${channels}.wav`);
    fs.writeFileSync(name, wave.bytes);
    for (const outBits of [8, 16]) {
      for (const split of [false, true]) {
        for (const kind of ['dat', 'json']) {
          const out = path.join(work, `out.${kind}`);
          const args = ['--peaks', out, '--samples-per-pixel', String(source.spp),
                        '--bits', String(outBits)];
          if (split) args.push('--split-channels');
          execFileSync(riffdump, [...args, name]);
          const file = fs.readFileSync(out);
          const data = kind === 'dat'
            ? WaveformData.create(file.buffer.slice(file.byteOffset, file.byteOffset + file.length))
            : WaveformData.create(JSON.parse(file.toString()));
          check(`${path.basename(name)} ${args.slice(2).join(' ')} .${kind}`, data, wave, source,
                outBits, split);
          summaries++;
        }
      }
    }
  }
}
console.log(`${summaries} summaries read, ${failures} differ from the scan`);
process.exit(failures ? 1 : 0);
