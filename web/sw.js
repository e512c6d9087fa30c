// Keeps the page's files, as one build, in a store of the browser's, and serves them from there: after
// one visit the game loads and plays with no network. A new build is stored beside the old one when
// the browser finds it; it takes over, and the old store goes, once no page of the old build is open.
'use strict';
const BUILD = { name: '', files: {} };  // the build's name and each file's SHA-256, written by the build

const FOLDER = new URL('./', self.location).href;
// Stores are the origin's, so each folder's have names of their own.
const MINE = `tolvane ${FOLDER} `;
const STORE = MINE + BUILD.name;

function hex(buffer) {
  return [...new Uint8Array(buffer)].map((byte) => byte.toString(16).padStart(2, '0')).join('');
}

// Every file of the build, each as the build made it, or none: a file that has changed on the server
// since (a build half copied, say) fails the install, and the browser tries again at a later visit.
async function store() {
  const cache = await caches.open(STORE);
  try {
    await Promise.all(Object.entries(BUILD.files).map(async ([name, sha256]) => {
      const address = new URL(name, FOLDER);
      const response = await fetch(address, { cache: 'no-cache' });
      if (!response.ok) throw new Error(`${name}: the server answered ${response.status}`);
      const bytes = await response.clone().arrayBuffer();
      if (hex(await crypto.subtle.digest('SHA-256', bytes)) !== sha256) throw new Error(`${name} is of another build`);
      await cache.put(address, response);
    }));
  } catch (error) {
    await caches.delete(STORE);
    throw error;
  }
}

self.addEventListener('install', (event) => event.waitUntil(store()));

self.addEventListener('activate', (event) => event.waitUntil((async () => {
  for (const name of await caches.keys()) {
    if (name.startsWith(MINE) && name !== STORE) await caches.delete(name);
  }
  // The first visit's page, loaded from the network, is served from the store from now on too.
  await self.clients.claim();
})()));

// The build's files come from the store; anything else, and the fresh copies that trying again
// asks for, from the network as without a worker.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || request.cache === 'reload') return;
  const address = new URL(request.url);
  address.search = '';
  address.hash = '';
  if (!address.href.startsWith(FOLDER)) return;
  const name = address.href.slice(FOLDER.length) || 'index.html';
  if (!Object.hasOwn(BUILD.files, name)) return;
  event.respondWith(caches.open(STORE)
    .then((cache) => cache.match(new URL(name, FOLDER)))
    .then((stored) => stored || fetch(request)));
});
