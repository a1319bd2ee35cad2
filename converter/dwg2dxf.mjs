// Reads a DWG on standard input and writes, on standard output, one line
// "KORVALE-DWG2DXF OFF" followed by the handles of the layers switched off,
// then the DXF that LibreDWG makes of it. korvale-dwg2dxf runs this script,
// mends the DXF and writes it; this script never touches a file of the user.
// Any failure ends it with a non-zero status.
import createModule from './node_modules/@mlightcad/libredwg-web/wasm/libredwg-web.js';

const kCritical = 128;  // LibreDWG's errors from DWG_ERR_CLASSESNOTFOUND up
const kLayerType = 51;  // DWG_TYPE_LAYER

function fail(message) {
  process.stderr.write(`korvale-dwg2dxf: ${message}\n`);
  process.exit(1);
}

async function readInput() {
  const chunks = [];
  for await (const chunk of process.stdin) chunks.push(chunk);
  return Buffer.concat(chunks);
}

function offLayers(libredwg, data) {
  const handles = [];
  const count = libredwg.dwg_get_num_objects(data);
  for (let i = 0; i < count; i++) {
    const object = libredwg.dwg_get_object(data, i);
    if (!object || libredwg.dwg_object_get_fixedtype(object) != kLayerType) continue;
    const layer = libredwg.dwg_object_to_object_tio(object);
    if (!layer) continue;
    const off = libredwg.dwg_dynapi_entity_value(layer, 'off');
    if (!off || !off.data) continue;
    const handle = libredwg.dwg_object_get_handle_object(object);
    handles.push(BigInt(handle.value).toString(16).toUpperCase());
  }
  return handles;
}

const verbose = process.env.KORVALE_DWG2DXF_VERBOSE ? (text) => process.stderr.write(`${text}\n`) : () => {};

async function convert() {
  const drawing = await readInput();
  const libredwg = await createModule({ print: verbose, printErr: verbose });
  libredwg.FS.writeFile('/drawing.dwg', drawing);
  const read = libredwg.dwg_read_file('/drawing.dwg');
  if (!read || read.error >= kCritical || !read.data) {
    fail(`LibreDWG cannot read the drawing (error ${read ? read.error : '?'})`);
  }
  const off = offLayers(libredwg, read.data);
  libredwg.dwg_free(read.data);
  const error = libredwg.dwg_write_dxf('/drawing.dwg', '/drawing.dxf');
  if (error >= kCritical) fail(`LibreDWG cannot write the DXF (error ${error})`);
  const dxf = libredwg.FS.readFile('/drawing.dxf');
  process.stdout.write(`KORVALE-DWG2DXF OFF ${off.join(' ')}\n`);
  process.stdout.write(dxf);
}

// LibreDWG aborting inside WebAssembly (a drawing it cannot read) is a
// failure like any other: one line, and a non-zero status.
try {
  await convert();
} catch (error) {
  fail(`LibreDWG stopped: ${error && error.message ? error.message : error}`);
}
