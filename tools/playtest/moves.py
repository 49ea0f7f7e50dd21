"""What the scripts press for: the player's attack records as `shaqi --frame-data --json` gives them,
and the combos of each weapon record, read from the built resources beside the game."""
import json
import os
import subprocess


class Moves:
    def __init__(self, frame_data, weapons):
        """`frame_data`: the --frame-data JSON; `weapons`: weapon name -> its WeaponSO record's fields."""
        self.frame_rate = frame_data.get("frameRate", 120)
        self.attacks = {a["record"]: a for a in frame_data["attacks"]}
        self.combos = {w: [(c["comboName"], c["comboList"]) for c in fields.get("weaponComboList", [])]
                       for w, fields in weapons.items()}

    def weapons(self):
        return sorted(self.combos)

    def chain(self, weapon, inputs):
        """The records a chain of `inputs` ("0" light, "1" heavy) plays, press by press, as the game
        looks them up: press k plays element k of the first combo whose name begins with the first
        k + 1 inputs. Stops where no combo goes on, or after an attack that ends its chain."""
        records = []
        for k in range(len(inputs)):
            combo = next((lst for name, lst in self.combos[weapon] if name.startswith(inputs[:k + 1])), None)
            if combo is None or k >= len(combo):
                break
            records.append(combo[k])
            if self.attacks.get(combo[k], {}).get("isEndAtk"):
                break
        return records

    def light_chain(self, weapon):
        """The whole combo a player reaches by pressing light alone."""
        return self.chain(weapon, "0" * 6)

    def seconds(self, record, field):
        return self.attacks[record][field]["seconds"]

    def heavy_cost(self, weapon):
        """ShaQi a heavy opener of this weapon costs: below it a heavy press does nothing."""
        opener = self.chain(weapon, "1")
        return self.attacks[opener[0]]["shaqiConsumption"] if opener else None


def load(shaqi):
    """Frame data from the game itself, combos from the weapon records its frame data names."""
    p = subprocess.run([shaqi, "--frame-data", "--json"], capture_output=True, text=True)
    if p.returncode != 0:
        raise RuntimeError(f"{shaqi} --frame-data --json: exit code {p.returncode}: {p.stderr.strip()[-400:]}")
    frame_data = json.loads(p.stdout)
    assets = os.path.join(os.path.dirname(os.path.abspath(shaqi)), "assets")
    weapons = {}
    for a in frame_data["attacks"]:
        # A weapon's attack records sit in the folder named after the weapon record.
        weapon_record = a["record"].rsplit("/", 1)[0]
        if a["weapon"] in weapons or not weapon_record.startswith("Character/Player/"):
            continue
        path = os.path.join(assets, weapon_record + ".json")
        try:
            with open(path, encoding="utf-8") as f:
                weapons[a["weapon"]] = json.load(f)["fields"]
        except (OSError, ValueError, KeyError) as e:
            raise RuntimeError(f"{path}: cannot read the weapon record's combos ({e})") from None
    return Moves(frame_data, weapons)
