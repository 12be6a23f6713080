// Serves a built page folder on 127.0.0.1 for a browser, with bench/home-recorder.js added before
// </head> of its index.html (as a script file: the page's policy runs no inline script); the
// recorder's POST to /home-painted is written to the file named by the second argument. Prints the
// port once listening.
// Arguments: page folder, file for the painted time.
import { readFileSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { dirname, extname, join, normalize } from 'node:path';
import { fileURLToPath } from 'node:url';

const [folder, paintedFile] = process.argv.slice(2);
const recorder = readFileSync(join(dirname(fileURLToPath(import.meta.url)), 'home-recorder.js'), 'utf8');
const RECORDER_PATH = '/home-recorder.js';
const index = readFileSync(join(folder, 'index.html'), 'utf8').replace('</head>', `<script src=".${RECORDER_PATH}"></script></head>`);
const types = { '.html': 'text/html', '.js': 'text/javascript', '.json': 'application/json', '.css': 'text/css',
  '.png': 'image/png', '.ico': 'image/x-icon' };

const server = createServer((request, response) => {
  const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
  if (request.method === 'POST' && path === '/home-painted') {
    let body = '';
    request.on('data', (chunk) => (body += chunk));
    request.on('end', () => {
      writeFileSync(paintedFile, body);
      response.writeHead(204).end();
    });
    return;
  }
  try {
    const body = path === '/' || path === '/index.html' ? index : path === RECORDER_PATH ? recorder : readFileSync(join(folder, path));
    response.writeHead(200, { 'content-type': types[extname(path) || '.html'] ?? 'application/octet-stream' }).end(body);
  } catch {
    response.writeHead(404).end();
  }
});
server.listen(0, '127.0.0.1', () => console.log(server.address().port));
