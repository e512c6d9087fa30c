// Keeps the page's files, as one build, in a store of the browser's, and serves them from there: after
// one visit the game loads and plays with no network. A new build is stored beside the old one when
// the browser finds it, and the next page loaded runs it; a page already open keeps the files of the
// build it started with, and a store goes once no open page uses it.
'use strict';
const BUILD = { name: '', files: {} };  // the build's name and each file's SHA-256, written by the build

const FOLDER = new URL('./', self.location).href;
// Stores are the origin's, so each folder's have names of their own.
const MINE = `tolvane ${FOLDER} `;
const STORE = MINE + BUILD.name;
// Which store each open page was loaded from, by its client id.
const PAGES = `tolvane pages ${FOLDER}`;
const pages = new Map();

function hex(buffer) {
  return [...new Uint8Array(buffer)].map((byte) => byte.toString(16).padStart(2, '0')).join('');
}

// The page is kept under the folder's address, where it was loaded from, and not again as index.html.
function where(name) {
  return name === 'index.html' ? FOLDER : new URL(name, FOLDER).href;
}

// A file of the build as the build made it. The first visit has just fetched it, so the HTTP cache has
// it; one there of another build (or a failure) is fetched again from the server.
async function checked(name, sha256) {
  let why = '';
  for (const cache of ['force-cache', 'no-cache']) {
    const response = await fetch(where(name), { cache });
    if (!response.ok) {
      why = `${name}: the server answered ${response.status}`;
      continue;
    }
    if (hex(await crypto.subtle.digest('SHA-256', await response.clone().arrayBuffer())) === sha256) return response;
    why = `${name} is of another build`;
  }
  throw new Error(why);
}

// Every file of the build or none: a file that has changed on the server since (a build half copied,
// say) fails the install, and the browser tries again at a later visit.
async function store() {
  const cache = await caches.open(STORE);
  try {
    await Promise.all(Object.entries(BUILD.files).map(async ([name, sha256]) => {
      await cache.put(where(name), await checked(name, sha256));
    }));
  } catch (error) {
    await caches.delete(STORE);
    throw error;
  }
}

// A complete store takes over at once: pages already open keep theirs (see `mine`).
self.addEventListener('install', (event) => event.waitUntil(store().then(() => self.skipWaiting())));

async function remember(id, name) {
  pages.set(id, name);
  const record = new Response(name, { headers: { 'X-Loaded': String(Date.now()) } });
  await (await caches.open(PAGES)).put(`${FOLDER}?page=${encodeURIComponent(id)}`, record);
}

// The store a page was loaded from; a page loaded before any worker took it has this worker's.
async function mine(id) {
  if (!pages.has(id)) {
    const kept = id && await caches.match(`${FOLDER}?page=${encodeURIComponent(id)}`, { cacheName: PAGES });
    pages.set(id, kept ? await kept.text() : STORE);
  }
  return pages.get(id);
}

// A page being loaded is not among the open ones yet: its record is kept until it has been seen
// open, or for a minute.
const LOADING_MS = 60000;
const seen = new Set();

// Drops the stores and records of pages no longer open, but never this worker's store.
async function prune() {
  const open = new Set((await self.clients.matchAll({ type: 'window', includeUncontrolled: true })).map((c) => c.id));
  const used = new Set([STORE]);
  const book = await caches.open(PAGES);
  for (const request of await book.keys()) {
    const id = new URL(request.url).searchParams.get('page');
    const record = await book.match(request);
    if (open.has(id)) seen.add(id);
    if (open.has(id) || (!seen.has(id) && Date.now() - Number(record.headers.get('X-Loaded')) < LOADING_MS)) {
      used.add(await record.text());
    } else {
      await book.delete(request);
      pages.delete(id);
      seen.delete(id);
    }
  }
  for (const [id, name] of pages) {
    if (open.has(id)) used.add(name);
    else pages.delete(id);
  }
  for (const name of await caches.keys()) {
    if (name.startsWith(MINE) && !used.has(name)) await caches.delete(name);
  }
}
let pruning = Promise.resolve();
function pruneSoon() {
  pruning = pruning.then(prune, prune);
  return pruning;
}

self.addEventListener('activate', (event) => event.waitUntil((async () => {
  await pruneSoon();
  // The first visit's page, loaded from the network, is served from the store from now on too.
  await self.clients.claim();
})()));

// A page that has drawn its title says so, as the page before it may have gone since.
self.addEventListener('message', (event) => event.waitUntil(pruneSoon()));

// A page loaded is the newest build's; what it asks for then comes from the store it was loaded
// from. Anything else, and the fresh copies that trying again asks for, from the network as
// without a worker.
async function navigate(event) {
  const stored = await caches.match(FOLDER, { cacheName: STORE });
  if (!stored) return fetch(event.request);
  await remember(event.resultingClientId, STORE);
  event.waitUntil(pruneSoon());
  return stored;
}

async function subresource(event, name) {
  const stored = await caches.match(where(name), { cacheName: await mine(event.clientId) });
  event.waitUntil(pruneSoon());
  return stored || fetch(event.request);
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || request.cache === 'reload') return;
  const address = new URL(request.url);
  address.search = '';
  address.hash = '';
  if (!address.href.startsWith(FOLDER)) return;
  const name = address.href.slice(FOLDER.length) || 'index.html';
  if (request.mode === 'navigate') {
    if (name === 'index.html') event.respondWith(navigate(event));
  } else if (Object.hasOwn(BUILD.files, name)) {  // no other file (the browser's own favicon.ico, say)
    event.respondWith(subresource(event, name));
  }
});
