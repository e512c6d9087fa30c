// make bench's figures of a kept game on the PC board.
#pragma once

void resumeFigures();
