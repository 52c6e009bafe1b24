#!/bin/bash
# A stand-in for the game that answers every step, for checking that the
# simulator turns a broken invariant into a failed run. FAKE_FAULT picks the
# fault: "apart" (player and server balances differ), "draw" (an outcome of
# weight 0 drawn), anything else none.
energy=40
while IFS= read -r line; do
    case "$line" in
        hold*) drops=$((drops + energy)); energy=0 ;;
    esac
    if [[ "$line" == dump ]]; then
        server_tokens=7
        [[ "$FAKE_FAULT" == apart ]] && server_tokens=8
        counts='[1,0,1]'
        [[ "$FAKE_FAULT" == draw ]] && counts='[1,1,1]'
        echo "{\"ok\":true,\"op\":\"dump\",\"state\":{\"engine\":{\"time\":1.0},\"ui\":{\"layers\":{\"Layer1\":[]}},\"refill\":{\"videoRefills\":0},\"player\":{\"phase\":\"Ready\",\"tokens\":7,\"dollars\":0.5,\"cards\":0,\"energy\":$energy,\"drops\":${drops:-0}},\"server\":{\"tokens\":$server_tokens,\"chips\":50,\"cards\":0,\"draws\":{\"T\":{\"weights\":[1,0,1],\"counts\":$counts,\"misses\":0}},\"prizes\":{},\"audit\":{\"writes\":1,\"mismatches\":0,\"negatives\":0,\"capBreaches\":0}}}}"
    else
        echo '{"ok":true}'
    fi
    [[ "$line" == quit ]] && exit 0
done
