#!/usr/bin/env node
// Serves the built browser game (build/web/site) on 127.0.0.1 for a browser and the
// tests: MIME types, the precompressed .br/.gz copy when the client accepts it, no
// long-lived caching: every answer must be revalidated (ETag), so a new build reaches
// the service worker at once and an unchanged file costs a 304.
//   node tools/serve-web.mjs [--port 8080] [--root build/web/site]
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.json': 'application/json',
};

async function exists(path) {
  try { return (await stat(path)).isFile(); } catch { return false; }
}

// Starts the server; resolves with it once it listens (port 0 picks a free one). Its
// `sent` counts the bytes of the bodies it sent: `encoded` as they went over the wire,
// `raw` as the files are before compression.
export function serve({ root, port = 8080, host = '127.0.0.1' }) {
  const base = resolve(root);
  const sent = { encoded: 0, raw: 0, files: 0 };
  const server = createServer(async (req, res) => {
    try {
      const url = new URL(req.url, 'http://localhost');
      let path = normalize(join(base, decodeURIComponent(url.pathname)));
      if (path !== base && !path.startsWith(base + sep)) { res.writeHead(403).end(); return; }
      if (url.pathname.endsWith('/')) path = join(path, 'index.html');
      if (!(await exists(path))) { res.writeHead(404, { 'content-type': 'text/plain' }).end('not found'); return; }
      const accepts = String(req.headers['accept-encoding'] || '');
      const headers = { 'content-type': TYPES[extname(path)] || 'application/octet-stream', vary: 'accept-encoding',
                        'cache-control': 'no-cache' };
      const info = await stat(path);
      const etag = `"${info.size.toString(16)}-${Math.floor(info.mtimeMs).toString(16)}"`;
      headers.etag = etag;
      if (req.headers['if-none-match'] === etag) { res.writeHead(304, headers).end(); return; }
      let file = path;
      if (/\bbr\b/.test(accepts) && await exists(path + '.br')) { file = path + '.br'; headers['content-encoding'] = 'br'; }
      else if (/\bgzip\b/.test(accepts) && await exists(path + '.gz')) { file = path + '.gz'; headers['content-encoding'] = 'gzip'; }
      const body = await readFile(file);
      headers['content-length'] = body.length;
      res.writeHead(200, headers);
      res.end(req.method === 'HEAD' ? undefined : body);
      if (req.method !== 'HEAD') { sent.encoded += body.length; sent.raw += info.size; sent.files++; }
    } catch (e) {
      res.writeHead(500).end();
    }
  });
  server.sent = sent;
  return new Promise((done) => server.listen(port, host, () => done(server)));
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const option = (name, fallback) => { const i = args.indexOf(name); return i >= 0 ? args[i + 1] : fallback; };
  const root = option('--root', fileURLToPath(new URL('../build/web/site', import.meta.url)));
  const server = await serve({ root, port: Number(option('--port', '8080')) });
  console.log(`Egg Tower on http://127.0.0.1:${server.address().port}/ (serving ${root})`);
}
