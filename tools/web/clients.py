"""Many HTTP/1.1 clients at once on the loopback interface, each asking for the same paths in turn on one
kept-alive connection: for make serve's test and its benchmark."""

import http.client
import threading
import time

# The page's files, as a first visit asks for them.
PAGE = ["/", "/loader.js", "/keep.js", "/page.js", "/page.css", "/tolvane.js", "/tolvane.wasm"]


def at_once(port, paths, clients=200, limit=90.0):
    """Starts `clients` connections to 127.0.0.1:`port` together; each asks for every path of `paths` in
    turn. For each client: the statuses of its answers (or the error that ended it), whether the server
    kept its connection open throughout, and the seconds from the start to its last answer."""
    start = threading.Barrier(clients + 1)
    results = [None] * clients

    def client(n):
        connection = http.client.HTTPConnection("127.0.0.1", port, timeout=limit)
        statuses, kept = [], True
        start.wait()
        began = time.monotonic()
        try:
            for path in paths:
                connection.request("GET", path, headers={"Accept-Encoding": "br"})
                response = connection.getresponse()
                response.read()
                statuses.append(response.status)
                kept = kept and not response.will_close
        except OSError as error:
            statuses.append(str(error))
        finally:
            connection.close()
        results[n] = (statuses, kept, time.monotonic() - began)

    threads = [threading.Thread(target=client, args=(n,)) for n in range(clients)]
    for thread in threads:
        thread.start()
    start.wait()
    for thread in threads:
        thread.join()
    return results
