"""A small WebDriver BiDi client over python3-websockets: commands answered in turn, and the events of the
modules subscribed to kept until they are read. The socket runs in an event loop of its own thread, so the
calls here block as selenium's do."""

import asyncio
import itertools
import json
import threading

try:
    import websockets
except ImportError as error:
    raise ImportError(f"websockets is not installed (Debian package python3-websockets): {error}") from error


class BidiError(Exception):
    """A command the browser answered with an error: its error code and message."""

    def __init__(self, error, message):
        super().__init__(f"{error}: {message}")
        self.error = error


class Session:
    def __init__(self, address, limit):
        self.limit = limit
        self.ids = itertools.count(1)
        self.waiting = {}
        self.events = []
        self.lock = threading.Lock()
        self.loop = asyncio.new_event_loop()
        threading.Thread(target=self.loop.run_forever, daemon=True).start()
        self.socket = self.run(self.connect(address))
        self.reader = asyncio.run_coroutine_threadsafe(self.read(), self.loop)

    async def connect(self, address):
        return await websockets.connect(address, max_size=None, ping_interval=None)

    def run(self, coroutine, limit=None):
        return asyncio.run_coroutine_threadsafe(coroutine, self.loop).result(limit or self.limit)

    async def read(self):
        try:
            async for text in self.socket:
                message = json.loads(text)
                if "id" in message and message["id"] in self.waiting:
                    self.waiting.pop(message["id"]).set_result(message)
                elif message.get("type") == "event":
                    with self.lock:
                        self.events.append(message)
        finally:
            for answer in self.waiting.values():
                if not answer.done():
                    answer.set_exception(ConnectionError("the browser closed its WebDriver BiDi socket"))

    async def command(self, method, params):
        number = next(self.ids)
        answer = self.loop.create_future()
        self.waiting[number] = answer
        await self.socket.send(json.dumps({"id": number, "method": method, "params": params}))
        return await answer

    def send(self, method, limit=None, **params):
        """The result of `method` with `params`, waiting up to `limit` seconds for it."""
        message = self.run(self.command(method, params), limit)
        if message.get("type") == "error":
            raise BidiError(message.get("error"), message.get("message"))
        return message["result"]

    def take(self, method):
        """The parameters of each event `method` that came since the last call."""
        with self.lock:
            taken = [event["params"] for event in self.events if event["method"] == method]
            self.events = [event for event in self.events if event["method"] != method]
        return taken

    def close(self):
        try:
            self.run(self.socket.close(), 5)
        except Exception:
            pass
        self.loop.call_soon_threadsafe(self.loop.stop)


def local(value):
    """A Python value as a BiDi local value, for a script's arguments."""
    if value is None:
        return {"type": "null"}
    if isinstance(value, bool):
        return {"type": "boolean", "value": value}
    if isinstance(value, (int, float)):
        return {"type": "number", "value": value}
    if isinstance(value, str):
        return {"type": "string", "value": value}
    if isinstance(value, (list, tuple)):
        return {"type": "array", "value": [local(item) for item in value]}
    if isinstance(value, dict):
        return {"type": "object", "value": [[str(key), local(item)] for key, item in value.items()]}
    raise TypeError(f"no BiDi value for {value!r}")


def remote(value):
    """A BiDi remote value as a Python value: what selenium's execute_script would give."""
    kind, inner = value["type"], value.get("value")
    if kind in ("undefined", "null"):
        return None
    if kind == "number":
        if isinstance(inner, str):
            return {"NaN": float("nan"), "-0": 0.0, "Infinity": float("inf"), "-Infinity": float("-inf")}[inner]
        return inner
    if kind in ("string", "boolean", "bigint"):
        return inner
    if kind in ("array", "set"):
        return [remote(item) for item in inner or []]
    if kind in ("object", "map"):
        return {key if isinstance(key, str) else remote(key): remote(item) for key, item in inner or []}
    return value
