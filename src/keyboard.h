// Keyboard output: single synthesised key events, and the move of the held
// keys from one direction mask to another.
#pragma once

// One key event of virtual key `key`, sent by its scan code: a key down when
// `press` is non-zero, else a key up. A refused event prints its error line.
void send_key(int press, int key);
void press(int key);
void unpress(int key);

// Moves the keyboard from the held mask `state` to new_state: releases the
// held keys, presses the wanted ones in direction order, counter-taps each
// axis that went idle, and taps Home when nothing is wanted any more.
void update_state(int new_state);

// Key up for every held key, in direction order, and nothing held after it.
void release_keys();
